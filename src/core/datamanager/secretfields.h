#pragma once

// Fields the data manager never shows in clear. Security.Password holds a one-way hash; a
// password typed into the data manager is hashed before it is stored, so no clear text ever
// reaches the table from here. The protected card fields of AccountsReceivable are shown
// masked and left to the Accounts Receivable window, which owns their protection.

#include <QString>

namespace qv {

enum class SecretKind { None, Password, ProtectedCard };

SecretKind SecretFieldKind(const QString& table, const QString& field);
// What the data manager shows for a secret field's value: a mask, or "" for an empty value.
QString SecretDisplayText(const QString& storedValue);

// The stored form of a password: an argon2id hash in its self-describing text form.
QString HashPassword(const QString& password);
// Whether a stored value is a password hash (and not a clear text left by an older version).
bool IsPasswordHash(const QString& stored);
// Whether a password matches a stored value: by hash, or by the clear text of an older version.
bool PasswordMatches(const QString& stored, const QString& password);

} // namespace qv
