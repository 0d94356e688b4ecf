/*
 * Enciphers and deciphers text with one shared loop; the two public functions differ only in which
 * side of the XOR feeds the running value.
 */
#include "core/security/textcipher.h"

namespace qv {
namespace {

constexpr quint32 Multiplier = 52845;
constexpr quint32 Increment = 22719;

QString runCipher(const QString& text, int key, bool encipher) {
    QString out(text.size(), Qt::Uninitialized);
    quint32 running = quint32(key) & 0xFFFF;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t in = text.at(i).unicode();
        const char16_t result = char16_t(in ^ (running >> 8));
        out[i] = QChar(result);
        // Both directions must feed back the enciphered character, the result when enciphering and
        // the input when deciphering, or their running values would part.
        const quint32 enciphered = encipher ? result : in;
        running = ((running + enciphered) * Multiplier + Increment) & 0xFFFF;
    }
    return out;
}

} // namespace

QString EncryptText(const QString& text, int key) {
    return runCipher(text, key, true);
}

QString DecryptText(const QString& text, int key) {
    return runCipher(text, key, false);
}

} // namespace qv
