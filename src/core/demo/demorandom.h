#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

namespace qv {

// The demo school's own random numbers: xoshiro256** seeded through splitmix64. Written out
// here so that a seed gives the same school on every machine and library version.
class DemoRandom {
public:
    explicit DemoRandom(quint64 seed) {
        quint64 x = seed;
        for (quint64& s : m_s)
            s = splitMix(x);
    }

    quint64 next() {
        const quint64 result = rotl(m_s[1] * 5, 7) * 9;
        const quint64 t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }

    // Uniform in [0, n); 0 when n is 0. Rejection keeps it free of modulo bias.
    int bounded(int n) {
        if (n <= 1) return 0;
        const quint64 range = quint64(n);
        const quint64 limit = ~quint64(0) - (~quint64(0) % range);
        quint64 v;
        do
            v = next();
        while (v >= limit);
        return int(v % range);
    }
    // Uniform in [low, high].
    int between(int low, int high) { return low + bounded(high - low + 1); }
    // True with probability percent / 100.
    bool percent(int percent) { return bounded(100) < percent; }

    template <typename T> const T& pick(const std::vector<T>& items) {
        return items[size_t(bounded(int(items.size())))];
    }

    template <typename T> void shuffle(std::vector<T>& items) {
        for (size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[size_t(bounded(int(i)))]);
    }

    // A new generator for one part of the school, so that parts do not shift each other's draws.
    DemoRandom fork(quint64 salt) { return DemoRandom(next() ^ (salt * 0x9E3779B97F4A7C15ull)); }

private:
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    static quint64 splitMix(quint64& x) {
        quint64 z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    quint64 m_s[4];
};

} // namespace qv
