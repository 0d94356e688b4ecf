#include "core/security/secure.h"

#include "core/config/config.h"

namespace qv {

bool SecurityOn() {
    return hasConfig() && config().Secure && config().Secure->Enabled;
}

QString CurrentLoginID() {
    return hasConfig() && config().Secure ? config().Secure->LoginID : QString();
}

bool IsOrdinaryUser() {
    // Without security every user is an administrator; IsAdministrator is false only with it on.
    return hasConfig() && !config().IsAdministrator;
}

bool OrdinaryUserReadOnly() {
    return IsOrdinaryUser() && config().UsersReadOnly;
}

} // namespace qv
