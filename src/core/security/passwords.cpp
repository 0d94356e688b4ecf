/*
 * Turns typed passwords into salted hash text and checks typed passwords against stored values,
 * which may be such a hash or an old clear text. IsPasswordHash decides which of the two a value
 * is, and both PasswordMatches and StoredPasswordForm branch on its answer. The library is started
 * on the way into each operation, so callers need no set-up call.
 */
#include "core/security/passwords.h"

#include <QByteArray>
#include <sodium.h>
#include <stdexcept>

namespace qv {
namespace {

const QLatin1StringView HashPrefix("$argon2id$");

// sodium_init returns 0 the first time, 1 when already started and -1 on failure, so it can be
// called before every operation.
bool sodiumReady() {
    return sodium_init() >= 0;
}

} // namespace

// The salt is new on each call, so hashing one password twice gives two different texts; compare
// with PasswordMatches, not by equality.
QString HashPassword(const QString& password) {
    if (!sodiumReady()) throw std::runtime_error("The password library could not start");
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Not enough memory to protect the password");
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored) {
    if (!stored.startsWith(HashPrefix) || stored.size() >= crypto_pwhash_STRBYTES || !sodiumReady())
        return false;
    // -1: not a hash string the library can read.
    const QByteArray text = stored.toLatin1();
    // A result of 1 is a readable hash made with other limits. It still counts as a hash, so a
    // change of the limits does not turn older hashes into clear texts.
    return crypto_pwhash_str_needs_rehash(text.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool PasswordMatches(const QString& stored, const QString& password) {
    if (!sodiumReady()) return false;
    const QByteArray typed = password.toUtf8();
    if (IsPasswordHash(stored)) {
        const QByteArray hash = stored.toLatin1();
        return crypto_pwhash_str_verify(hash.constData(), typed.constData(),
                                        static_cast<unsigned long long>(typed.size())) == 0;
    }
    // An empty stored value matches nothing, not even an empty typed password.
    if (stored.isEmpty()) return false;
    // Digests of equal length compared in constant time, so neither length nor content leaks
    // through the time taken.
    const QByteArray old = stored.toUtf8();
    unsigned char a[crypto_generichash_BYTES], b[crypto_generichash_BYTES];
    crypto_generichash(a, sizeof a, reinterpret_cast<const unsigned char*>(old.constData()),
                       static_cast<unsigned long long>(old.size()), nullptr, 0);
    crypto_generichash(b, sizeof b, reinterpret_cast<const unsigned char*>(typed.constData()),
                       static_cast<unsigned long long>(typed.size()), nullptr, 0);
    return sodium_memcmp(a, b, sizeof a) == 0;
}

QString StoredPasswordForm(const QString& value) {
    // Leaving a hash alone makes the call repeatable: a row posted twice is not given the hash of
    // a hash.
    if (value.isEmpty() || IsPasswordHash(value)) return value;
    return HashPassword(value);
}

} // namespace qv
