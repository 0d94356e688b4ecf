/*
 * Connects parts of the core through function slots, so that the code calling a hook need not know
 * who answers it. The database and enrollment slots are filled only while empty, whereas the
 * configuration's slots are overwritten on each call. CoreHookStates reads the same slots and
 * reports which are filled.
 */
#include "core/session/wiring.h"

#include "core/config/config.h"
#include "core/datastore/DBUpdate.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/enrollment/enrollhooks.h"
#include "core/enrollment/occupancy.h"
#include "core/mail/Email.h"
#include "core/records/gradebook.h"
#include "core/scheduling/classclash.h"
#include "core/scheduling/schedule.h"
#include "core/security/secure.h"
#include "core/security/securityfile.h"
#include "core/security/securitytable.h"
#include "core/session/opendatabase.h"

#include <QPointer>

namespace qv {

void InstallCoreHooks() {
    InstallClassRules();
    InstallSecurityRules();
    InstallRecordRules();
    OpenDatabaseHooks& h = OpenDatabaseHooks::get();
    // The test keeps a handler that was set earlier, so a caller can put its own in place before
    // this runs. The slots below follow the same rule.
    if (!h.UpdateDatabase) h.UpdateDatabase = [](TDM& dm) { UpdateDatabase(dm); };
    if (!h.StampLastIn) h.StampLastIn = [](TDM& dm) { dm.StampLastIn(); };
    if (!h.StampLastOut) h.StampLastOut = [](TDM& dm) { dm.StampLastOut(); };
    if (!h.SecurityEnabled) h.SecurityEnabled = [] { return SecurityOn(); };
    InstallMailHooks();
}

void InstallMailHooks() {
    OpenDatabaseHooks& h = OpenDatabaseHooks::get();
    if (!h.ClassOccupancyCheck) h.ClassOccupancyCheck = [](TDM& dm) { CheckClassOccupancy(dm); };
    if (!h.WaitingListCheck) h.WaitingListCheck = [](TDM& dm) { CheckWaitingList(dm); };
    EnrollmentHooks& e = EnrollmentHooks::get();
    // The notice is unpacked into recipient, sender, subject and body, in the order SendNotice
    // takes them.
    if (!e.SendDropNotice)
        e.SendDropNotice = [](const DropNotice& n) { SendNotice(n.Recipient, n.FromAddress, n.Subject, n.Body); };
}

void WireConfiguration(TConfig& config) {
    config.Hooks.HasDataFiles = HasDataFiles;
    config.Hooks.LoadSecurity = LoadConfigSecurity;
    config.Hooks.LoadSchedule = LoadSchedule;
}

void WireDataModule(TConfig& config, TDM& dm) {
    // The QPointer turns null when the data module is destroyed, so a late call of the hook does
    // nothing instead of reaching a dead object.
    QPointer<TDM> module(&dm);
    // The argument order differs on the two sides: the hook gives start, end, interval, while the
    // generator takes the interval first and the times last.
    config.Hooks.GenerateClassTimes = [module](const QTime& start, const QTime& end, int interval) {
        if (module) module->GenerateClassTimes(interval, QString(), start, end);
    };
    // Empties the slot when the data module ends. The configuration may be gone by then, so its
    // address is only compared until it proves to be the current one. Another configuration keeps
    // the hook, which the QPointer makes harmless.
    QObject::connect(&dm, &QObject::destroyed, [c = &config] {
        if (hasConfig() && &qv::config() == c) c->Hooks.GenerateClassTimes = nullptr;
    });
}

QList<HookState> CoreHookStates(const TConfig* config) {
    const OpenDatabaseHooks& o = OpenDatabaseHooks::get();
    // RefreshMainWindow is listed too, though the install functions here do not fill it; it shows
    // false until other code sets it.
    QList<HookState> out{
        {QStringLiteral("DataModuleHooks.created"), !DataModuleHooks::get().created.empty()},
        {QStringLiteral("OpenDatabaseHooks.UpdateDatabase"), bool(o.UpdateDatabase)},
        {QStringLiteral("OpenDatabaseHooks.StampLastIn"), bool(o.StampLastIn)},
        {QStringLiteral("OpenDatabaseHooks.StampLastOut"), bool(o.StampLastOut)},
        {QStringLiteral("OpenDatabaseHooks.ClassOccupancyCheck"), bool(o.ClassOccupancyCheck)},
        {QStringLiteral("OpenDatabaseHooks.RefreshMainWindow"), bool(o.RefreshMainWindow)},
        {QStringLiteral("OpenDatabaseHooks.WaitingListCheck"), bool(o.WaitingListCheck)},
        {QStringLiteral("OpenDatabaseHooks.SecurityEnabled"), bool(o.SecurityEnabled)},
        {QStringLiteral("EnrollmentHooks.SendDropNotice"), bool(EnrollmentHooks::get().SendDropNotice)},
    };
    // Without a configuration the list has nine entries, with one it has thirteen.
    if (config) {
        const ConfigHooks& c = config->Hooks;
        out << HookState{QStringLiteral("ConfigHooks.HasDataFiles"), bool(c.HasDataFiles)}
            << HookState{QStringLiteral("ConfigHooks.LoadSecurity"), bool(c.LoadSecurity)}
            << HookState{QStringLiteral("ConfigHooks.LoadSchedule"), bool(c.LoadSchedule)}
            << HookState{QStringLiteral("ConfigHooks.GenerateClassTimes"), bool(c.GenerateClassTimes)};
    }
    return out;
}

} // namespace qv
