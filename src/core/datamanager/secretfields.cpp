#include "core/datamanager/secretfields.h"

#include <QByteArray>
#include <sodium.h>
#include <stdexcept>

namespace qv {

SecretKind SecretFieldKind(const QString& table, const QString& field) {
    const auto is = [](const QString& a, const char* b) {
        return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    if (is(table, "Security") && is(field, "Password")) return SecretKind::Password;
    if (is(table, "AccountsReceivable") && (is(field, "CardNumber") || is(field, "CardSecurityCode")))
        return SecretKind::ProtectedCard;
    return SecretKind::None;
}

QString SecretDisplayText(const QString& storedValue) {
    return storedValue.isEmpty() ? QString() : QStringLiteral("********");
}

QString HashPassword(const QString& password) {
    if (sodium_init() < 0) throw std::runtime_error("The password library could not start");
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Not enough memory to protect the password");
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

bool PasswordMatches(const QString& stored, const QString& password) {
    if (!IsPasswordHash(stored)) return stored == password;
    if (sodium_init() < 0) return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace qv
