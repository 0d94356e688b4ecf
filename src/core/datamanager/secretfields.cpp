/*
 * Decides by table and field name, ignoring case, which stored values count as secret, and
 * supplies the mask shown in their place.
 */
#include "core/datamanager/secretfields.h"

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
    // The mask has the same length for every non-empty value, so it does not give away how long
    // the stored text is.
    return storedValue.isEmpty() ? QString() : QStringLiteral("********");
}

} // namespace qv
