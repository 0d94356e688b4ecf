/*
 * Answers what the current user may do, from the global configuration and the security state it
 * holds. CurrentRights builds a new Rights value on each call, so a login, a logout or a changed
 * setting shows at the next call, while a kept copy goes stale. RefusalText and the shorthands all
 * derive from that value.
 */
#include "core/security/secure.h"

#include "core/config/config.h"
#include "core/config/translate.h"

namespace qv {

Rights CurrentRights() {
    Rights r;
    // Before there is a configuration the defaults of Rights apply: security off and administrator
    // true, so RefusalText refuses nothing.
    if (!hasConfig()) return r;
    const TConfig& c = config();
    r.securityOn = c.Secure && c.Secure->Enabled;
    r.loginId = c.Secure ? c.Secure->LoginID : QString();
    // A login ID present while security is off does not count as logged in, though loginId still
    // carries it.
    r.loggedIn = r.securityOn && !r.loginId.isEmpty();
    // IsAdministrator is false only with security on (TConfig::Load, the login and logout).
    r.administrator = c.IsAdministrator;
    // Both restrictions are masked for the administrator, so callers can test these flags without
    // asking for the role first.
    r.readOnly = !r.administrator && c.UsersReadOnly;
    r.tentativeEnrollments = !r.administrator && c.TentativeUserScheduling;
    return r;
}

QString RefusalText(Guarded what) {
    const Rights r = CurrentRights();
    if (r.administrator) return {};
    const auto text = [](const char* t) { return TranslateText(QString::fromLatin1(t)); };
    switch (what) {
    case Guarded::ClassEnrollment:
        return r.readOnly ? text("Only Administrators may edit class enrollment.") : QString();
    case Guarded::AccountsReceivable:
        return r.readOnly ? text("Only Administrators may edit accounts receivable.") : QString();
    case Guarded::Attendance:
        return r.readOnly ? text("Only Administrators may manage attendance.") : QString();
    case Guarded::Availability:
        return r.readOnly ? text("Only Administrators may manage availability.") : QString();
    case Guarded::StudentSearch: {
        const QString term = hasConfig() ? config().StudentTerm : QStringLiteral("Student");
        // Only the fixed words go through this translation call; the plural of the configured term
        // is joined on afterwards, so the text looked up stays the same whatever the term is.
        return text("Only Administrators may search for") + QLatin1Char(' ') + PluralTerm(term) +
               QLatin1Char('.');
    }
    case Guarded::RequirementsScheduling:
        return text("Only Administrators may use requirements-based scheduling.");
    case Guarded::DataManager:
        return text("Only Administrators may use the data manager.");
    case Guarded::Options:
        return text("Only Administrators may change the options.");
    case Guarded::ClassAssignment:
        return text("Only Administrators may change classes.");
    }
    return {};
}

bool SecurityOn() {
    return CurrentRights().securityOn;
}

QString CurrentLoginID() {
    return CurrentRights().loginId;
}

bool IsOrdinaryUser() {
    return !CurrentRights().administrator;
}

bool OrdinaryUserReadOnly() {
    return CurrentRights().readOnly;
}

} // namespace qv
