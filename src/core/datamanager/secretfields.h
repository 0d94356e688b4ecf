#pragma once

// Fields the data manager never shows in clear. Security.Password holds a one-way hash (the
// Security table's own rule hashes whatever is posted, core/security/securitytable.h). The
// protected card fields of AccountsReceivable are shown masked and left to the Accounts
// Receivable window, which owns their protection.

#include <QString>

namespace qv {

enum class SecretKind { None, Password, ProtectedCard };

SecretKind SecretFieldKind(const QString& table, const QString& field);
// What the data manager shows for a secret field's value: a mask, or "" for an empty value.
QString SecretDisplayText(const QString& storedValue);

} // namespace qv
