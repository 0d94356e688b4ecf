#pragma once

// Shared parts of the benchmark programs: demo schools made once and kept under the build
// folder, and figures reported as ratios to a baseline measured in the same run.

#include "core/demo/demoschool.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

namespace qvbench {

// The data folder of the demo school of this size (seed 1), made on first use under
// <build>/bench-schools/ and reused by later runs. A change to the generator that changes its
// data must raise kSchoolVersion so that old copies are made again.
constexpr int kSchoolVersion = 3;
QString DemoSchoolFolder(qv::DemoSize size);
QString SizeLabel(const benchmark::State& state); // "large" for the size in range(0)

// Mean seconds per call of f, repeating it for at least minSeconds (and at least 3 times).
double SecondsPerCall(const std::function<void()>& f, double minSeconds = 0.2);

// Times the benchmark's loop by hand so that the ratio to a baseline can be a counter.
class RatioTimer {
public:
    RatioTimer() : m_start(std::chrono::steady_clock::now()) {}
    // Sets "ms" (per iteration), "baseline_ms" and "ratio" (per iteration / baseline), and the
    // label: the school size, the baseline and `detail`.
    void report(benchmark::State& state, double baselineSeconds, const QString& baselineName,
                const QString& detail = {}) const;

private:
    std::chrono::steady_clock::time_point m_start;
};

} // namespace qvbench
