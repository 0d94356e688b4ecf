#pragma once

// The Security table's rules and the operations of logging in: one row per login ID, the
// "Administrator" row for the administrator, every other login ID a student's StudentID.
//
//   qv::InstallSecurityRules();                 // once, by the start-up wiring
//   switch (qv::CheckLogin(dm, "S1", typed)) { case qv::LoginCheck::Ok: ... }
//   qv::ChangePassword(dm, "S1", oldPassword, newPassword);
//
// The table's before-post rule stores every password in hash form (passwords.h), whoever posts
// the row: the data manager's grid and forms, the login dialog, import through the component.
// A value that reaches the table around the component (an SQL statement) is a clear text; it
// still opens its login once, and that login stores its hash.

#include <QString>
#include <QHash>
#include <QStringList>

namespace qv {

class TConfig;
class TDM;

inline constexpr const char* AdministratorLogin = "Administrator";

// The hashing rule on the data module's Security component.
void AttachSecurityRules(TDM& dm);
// Adds AttachSecurityRules to every data module made from now on; installing twice changes nothing.
void InstallSecurityRules();

enum class LoginCheck {
    Ok,
    WrongPassword,
    UnknownLogin,
    // "Administrator" without a row and without a deployment password: the user sets one
    // (SetLoginPassword) before the first login.
    AdministratorPasswordNeeded,
};

// The administrator's first password from the deployment: key "AdministratorPassword" of section
// "Security" in the system-wide settings (/etc/xdg/Veltrane/Quorvin.Ini), else in the
// program-folder settings file, else in the data-folder one (where a program-folder file moves
// when the school has none). A clear text or a hash; "" when no place sets it.
QString InitialAdministratorPassword(const TConfig& config);
// Adds the "Administrator" row with the deployment's password when there is no such row and the
// deployment sets one. Returns whether the row exists afterwards.
bool EnsureAdministratorRow(TDM& dm, const QString& initialPassword);

// The login dialog's check of a login ID (trimmed) and password. A matching clear-text value is
// replaced by its hash. The table is opened through OpenTable.
LoginCheck CheckLogin(TDM& dm, const QString& loginId, const QString& password,
                      const QString& initialAdministratorPassword);
// The password change: false when the login has no row or the old password (trimmed) does not
// match; else the new password is stored in hash form.
bool ChangePassword(TDM& dm, const QString& loginId, const QString& oldPassword, const QString& newPassword);
// Stores a password for a login, adding its row when there is none. Returns true when the row was
// added. Throws EngineError (and std::runtime_error from hashing).
bool SetLoginPassword(TDM& dm, const QString& loginId, const QString& password);
// Every LoginID in the table's key order (opening the table).
QStringList LoginIDs(TDM& dm);

// Five wrong passwords in a row for a login: each further try waits this long after the last
// wrong one. Kept for the run of the program.
class LoginThrottle {
public:
    static constexpr int FreeTries = 5;
    static constexpr int WaitSeconds = 5;

    // Seconds left before the login may be tried again (0: now).
    int secondsToWait(const QString& loginId) const;
    void failed(const QString& loginId);
    void succeeded(const QString& loginId);

    static LoginThrottle& instance();

private:
    struct Entry {
        int failures = 0;
        qint64 lastFailureMs = 0;
    };
    QHash<QString, Entry> m_entries;
};

} // namespace qv
