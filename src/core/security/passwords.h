#pragma once

// The stored form of login passwords: an argon2id hash in libsodium's self-describing text
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), made with the interactive limits. A stored value
// not in that form is a clear text left by an older version (or written around the program's
// rules); it still matches once, and the login that accepts it stores its hash.

#include <QString>

namespace qv {

// The hash of a password. Throws std::runtime_error when the library cannot start or the
// memory for the hash is missing.
QString HashPassword(const QString& password);
// Whether a stored value is a password hash this program can verify.
bool IsPasswordHash(const QString& stored);
// Whether a password matches a stored value: by hash, or, for a clear text, by comparing both
// in a time that does not depend on where they differ.
bool PasswordMatches(const QString& stored, const QString& password);
// The value to store for a typed or old value: a hash stays as it is, anything else is hashed;
// an empty value stays empty (a required field then refuses it).
QString StoredPasswordForm(const QString& value);

} // namespace qv
