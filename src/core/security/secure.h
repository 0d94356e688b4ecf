#pragma once

#include <QString>

namespace qv {

// The security state of the run, owned by TConfig::Secure: whether security is on for the data
// folder and who is logged in. An ordinary user's LoginID is their StudentID.
class TSecure {
public:
    bool Enabled = false;
    QString LoginID;
    // The security file's password field, kept only to be written back unchanged.
    QString StoredPassword;
};

// Security of the installed configuration: off, and nobody logged in, when there is no
// configuration or no security state yet.
bool SecurityOn();
QString CurrentLoginID();
// Security on and the user not an administrator: lists of personal records show such a user
// only their own rows.
bool IsOrdinaryUser();
// An ordinary user while "UsersReadOnly" is set: the record windows refuse to open.
bool OrdinaryUserReadOnly();

} // namespace qv
