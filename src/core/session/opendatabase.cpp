#include "core/session/opendatabase.h"

#include "core/common/clock.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/session/waitcursor.h"

#include <exception>

namespace qv {

namespace {

void warn(const std::exception& e) {
    if (const auto* engine = dynamic_cast<const EngineError*>(&e))
        MsgBox(engine->message(), MsgIcon::Warning);
    else
        MsgBox(QString::fromUtf8(e.what()), MsgIcon::Warning);
}

bool securityOn() {
    const auto& hook = OpenDatabaseHooks::get().SecurityEnabled;
    return hook && hook();
}

} // namespace

OpenDatabaseHooks& OpenDatabaseHooks::get() {
    static OpenDatabaseHooks hooks;
    return hooks;
}

void OpenDatabase(TDM& dm) {
    const OpenDatabaseHooks& hooks = OpenDatabaseHooks::get();
    TConfig& c = config();
    try {
        dm.connectTo(c.DataPath);
    } catch (const std::exception& e) {
        warn(e);
    }
    if (!dm.DB.connected()) return;

    // The tables are upgraded over the new connection before anything reads them.
    if (hooks.UpdateDatabase) {
        WaitCursor busy;
        try {
            hooks.UpdateDatabase(dm);
        } catch (const std::exception& e) {
            warn(e);
        }
    }
    try {
        c.ImportLegacyTimes();
    } catch (const std::exception& e) {
        // A bad old setting stays for the next start; the database is open all the same.
        warn(e);
    }
    dm.SetBackupInterval(c.BackupTimerInterval);
    if (hooks.StampLastIn) hooks.StampLastIn(dm);
    if (hooks.ClassOccupancyCheck && Clock::today() != c.LastClassOccupancyCheckDate &&
        (c.Mail.NotifyOnClassFull || c.Mail.NotifyOnClassEmpty))
        hooks.ClassOccupancyCheck(dm);
    if (hooks.RefreshMainWindow) hooks.RefreshMainWindow();
    if (!securityOn() && hooks.WaitingListCheck) hooks.WaitingListCheck(dm);
}

void StartDatabase(TDM& dm) {
    OpenDatabase(dm);
    try {
        dm.CreateScheduleTable();
    } catch (const std::exception& e) {
        warn(e);
    }
}

void CloseDataModule(TDM& dm) {
    try {
        if (dm.DB.connected()) {
            if (const auto& stamp = OpenDatabaseHooks::get().StampLastOut) stamp(dm);
            dm.tblSecure.close();
        }
        dm.DropScheduleTable();
    } catch (const std::exception& e) {
        warn(e);
    }
}

} // namespace qv
