#pragma once

#include <QString>

namespace qv {

// Key of the text cipher for mail passwords written by earlier versions (read only; new values
// are sealed with the installation key, see mailpassword.h).
inline constexpr int MailCipherKey = 27183;
// Key of the text cipher for the password bytes of the security file "quorvin.obj".
inline constexpr int SecurityFileCipherKey = 31416;

// The settings and security files' text cipher: a 16-bit running value starts at the key; each
// character is XORed with its high byte, then the value becomes (value + enciphered character)
// * 52845 + 22719 modulo 65536. It keeps the length, and DecryptText(EncryptText(t, k), k) == t.
// It only obscures text; it is no protection for a secret.
QString EncryptText(const QString& text, int key);
QString DecryptText(const QString& text, int key);

} // namespace qv
