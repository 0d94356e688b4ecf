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

// What the current user may do: the one question every window and command asks.
//
//   const qv::Rights r = qv::CurrentRights();
//   if (const QString why = qv::RefusalText(qv::Guarded::Attendance); !why.isEmpty()) { warn(why); return; }
//   list = r.administrator ? all : own(r.loginId);
//
// Without security everybody is an administrator. With it, the administrator is the user logged
// in as "Administrator"; everyone else (also nobody logged in yet) is an ordinary user, who sees
// only personal rows whose StudentID is his login ID.
struct Rights {
    bool securityOn = false;
    bool loggedIn = false;
    bool administrator = true;
    // An ordinary user while "UsersReadOnly" is set: kept out of the editing windows.
    bool readOnly = false;
    // An ordinary user while "TentativeUserScheduling" is set: his enrollments are tentative.
    bool tentativeEnrollments = false;
    QString loginId;

    // Whether the user may see or change the personal rows of this student (or group key).
    bool mayActFor(const QString& studentId) const {
        return administrator || (!loginId.isEmpty() && studentId == loginId);
    }
};
Rights CurrentRights();

// Commands kept from ordinary users, each with its own warning.
enum class Guarded {
    ClassEnrollment,        // while UsersReadOnly
    AccountsReceivable,     // while UsersReadOnly
    Attendance,             // while UsersReadOnly
    Availability,           // while UsersReadOnly
    StudentSearch,          // always
    RequirementsScheduling, // always
    DataManager,            // always
    Options,                // always
    ClassAssignment,        // always: rooms, instructors, groups, moving classes
};
// The warning that refuses the command to the current user; "" when he may use it.
QString RefusalText(Guarded what);

// Shorthands of CurrentRights().
bool SecurityOn();
QString CurrentLoginID();
// Security on and the user not an administrator: lists of personal records show such a user
// only their own rows.
bool IsOrdinaryUser();
// An ordinary user while "UsersReadOnly" is set: the record windows refuse to open.
bool OrdinaryUserReadOnly();

} // namespace qv
