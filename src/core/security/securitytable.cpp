/*
 * Runs logins against the Security table of a data module and keeps its password field in hash
 * form. A before-post rule, attached to data modules created after InstallSecurityRules, converts
 * what is posted; the operations here also hash before they set the value, and the rule then
 * leaves it unchanged. They share one table component and move its current row. LoginThrottle
 * stands apart: it counts failures in memory, and its callers must ask it and report to it
 * themselves.
 */
#include "core/security/securitytable.h"

#include "core/common/clock.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "core/datastore/datamodule.h"
#include "core/security/passwords.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {
namespace {

const QString PasswordField = QStringLiteral("Password");
const QString LoginField = QStringLiteral("LoginID");

// The Security component on its primary index with every limit lifted; false when it cannot be
// opened (OpenTable has told why).
bool openSecurity(TDM& dm) {
    TTable& t = dm.tblSecure;
    if (!dm.OpenTable(t) && t.active()) t.refresh();
    if (!t.active()) return false;
    // A range, filter or index left by other users of the component could hide rows or change the
    // field findKey compares, so each operation starts from the whole table.
    t.cancelRange();
    t.setFilter({});
    t.setIndexName({});
    return true;
}

// Sets the stored form of a password into the row being edited or added and posts; a refused
// post leaves the row as it was.
void postPassword(TTable& t, const QString& storedForm) {
    // The caller must have called edit() or append() first. The cancel ends that state when the
    // value or the post is refused, and the exception still reaches the caller.
    try {
        t.setValue(PasswordField, storedForm);
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
    t.flushBuffers();
}

// A missing or unreadable file gives the same empty result as a missing key, so the search goes on
// to the next place.
QString readDeploymentKey(const QString& iniPath) {
    if (iniPath.isEmpty() || !QFileInfo(iniPath).isFile()) return {};
    try {
        return IniFile(iniPath).readString(QStringLiteral("Security"), QStringLiteral("AdministratorPassword"));
    } catch (const IniError&) {
        return {};
    }
}

} // namespace

void AttachSecurityRules(TDM& dm) {
    dm.tblSecure.addBeforePost([](TTable& t) {
        if (!t.hasField(PasswordField)) return;
        const QString value = t.text(PasswordField);
        const QString stored = StoredPasswordForm(value);
        if (stored != value) t.setValue(PasswordField, stored);
    });
}

void InstallSecurityRules() {
    // The initializer of a local static runs once, so the rule is added a single time however
    // often this is called.
    static const bool installed = [] {
        DataModuleHooks::get().created.push_back(AttachSecurityRules);
        return true;
    }();
    (void)installed;
}

QString InitialAdministratorPassword(const TConfig& config) {
    QStringList places;
    // The user's own configuration folder is not a deployment place: only the system-wide ones.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation).mid(1))
        places << QDir(folder).filePath(QStringLiteral("Veltrane/Quorvin.Ini"));
    places << config.ProgramIniPath();
    if (!config.DataPath.isEmpty()) places << config.DataIniPath();
    for (const QString& place : places)
        if (const QString value = readDeploymentKey(place); !value.isEmpty()) return value;
    return {};
}

bool EnsureAdministratorRow(TDM& dm, const QString& initialPassword) {
    if (!openSecurity(dm)) return false;
    TTable& t = dm.tblSecure;
    const QString admin = QString::fromLatin1(AdministratorLogin);
    // The deployment's password only seeds the row; once the row exists, a later change of that
    // setting has no effect on it.
    if (t.findKey({admin})) return true;
    if (initialPassword.isEmpty()) return false;
    t.append();
    t.setValue(LoginField, admin);
    postPassword(t, StoredPasswordForm(initialPassword));
    return true;
}

LoginCheck CheckLogin(TDM& dm, const QString& loginId, const QString& password,
                      const QString& initialAdministratorPassword) {
    // Called for every login ID, not just the administrator's, because it also opens the table;
    // the active() test below depends on that.
    const bool adminRow = EnsureAdministratorRow(dm, initialAdministratorPassword);
    TTable& t = dm.tblSecure;
    if (!t.active()) return LoginCheck::UnknownLogin;
    const QString login = loginId.trimmed();
    // Tested before the lookup, so a missing administrator row asks for a first password instead
    // of being reported as an unknown login.
    if (login == QLatin1String(AdministratorLogin) && !adminRow) return LoginCheck::AdministratorPasswordNeeded;
    if (login.isEmpty() || !t.findKey({login})) return LoginCheck::UnknownLogin;
    const QString stored = t.text(PasswordField);
    if (!PasswordMatches(stored, password)) return LoginCheck::WrongPassword;
    // The typed password has just matched the clear text, so its hash can take that place. If the
    // post is refused, the exception leaves CheckLogin and no Ok is returned.
    if (!IsPasswordHash(stored)) {
        t.edit();
        postPassword(t, HashPassword(password));
    }
    return LoginCheck::Ok;
}

bool ChangePassword(TDM& dm, const QString& loginId, const QString& oldPassword, const QString& newPassword) {
    if (!openSecurity(dm)) return false;
    TTable& t = dm.tblSecure;
    if (loginId.isEmpty() || !t.findKey({loginId})) return false;
    if (!PasswordMatches(t.text(PasswordField), oldPassword.trimmed())) return false;
    t.edit();
    postPassword(t, HashPassword(newPassword));
    return true;
}

bool SetLoginPassword(TDM& dm, const QString& loginId, const QString& password) {
    if (!openSecurity(dm)) throw std::runtime_error("The Security table cannot be opened");
    TTable& t = dm.tblSecure;
    // findKey also moves to the row it finds, which is the row edit() below then changes.
    const bool added = !t.findKey({loginId});
    if (added) {
        t.append();
        t.setValue(LoginField, loginId);
    } else {
        t.edit();
    }
    postPassword(t, HashPassword(password));
    return added;
}

QStringList LoginIDs(TDM& dm) {
    QStringList ids;
    if (!openSecurity(dm)) return ids;
    TTable& t = dm.tblSecure;
    for (bool ok = t.first(); ok; ok = t.next())
        ids << t.text(LoginField);
    return ids;
}

int LoginThrottle::secondsToWait(const QString& loginId) const {
    // Trimmed as in CheckLogin, so "S1" and " S1 " share one count.
    const auto it = m_entries.constFind(loginId.trimmed());
    if (it == m_entries.constEnd() || it->failures < FreeTries) return 0;
    // Rounded up so that 0 is returned only when no time is left: a failure at 10000 ms asked
    // about at 12300 ms leaves 2700 ms, which gives 3 seconds.
    const qint64 left = it->lastFailureMs + WaitSeconds * 1000 - Clock::now().toMSecsSinceEpoch();
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

void LoginThrottle::failed(const QString& loginId) {
    // A login not seen before starts from a new entry with 0 failures. The count does not fall
    // when a wait runs out, so after the fifth failure each further one starts a new wait at once.
    Entry& e = m_entries[loginId.trimmed()];
    ++e.failures;
    e.lastFailureMs = Clock::now().toMSecsSinceEpoch();
}

void LoginThrottle::succeeded(const QString& loginId) {
    // Dropping the entry gives the login its full number of free tries again.
    m_entries.remove(loginId.trimmed());
}

LoginThrottle& LoginThrottle::instance() {
    static LoginThrottle throttle;
    return throttle;
}

} // namespace qv
