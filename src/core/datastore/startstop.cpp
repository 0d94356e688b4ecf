// Opening the data folder's database at start-up and after a change of folder, and the
// LastIn / LastOut stamps of the Users table.
#include "datamodule.h"
#include "engineerror.h"

#include "common/clock.h"
#include "common/prompter.h"
#include "common/shell.h"
#include "config/config.h"

namespace qv {
namespace {

// Runs one step of opening; a failure is reported and the next step still runs.
template <typename F> void step(F&& f) {
    try {
        f();
    } catch (const EngineError& e) {
        MsgBox(e.message(), MsgIcon::Warning);
    } catch (const std::exception& e) {
        MsgBox(QString::fromLocal8Bit(e.what()), MsgIcon::Warning);
    }
}

// ImportLegacyTimes hands its old class-time range to this data module's generator.
class GeneratorWiring {
public:
    GeneratorWiring(TConfig& config, TDM& dm) : m_config(config), m_saved(config.Hooks.GenerateClassTimes) {
        if (!m_saved)
            config.Hooks.GenerateClassTimes = [&dm](const QTime& start, const QTime& end, int interval) {
                dm.GenerateClassTimes(interval, QString(), start, end);
            };
    }
    ~GeneratorWiring() { m_config.Hooks.GenerateClassTimes = m_saved; }

private:
    TConfig& m_config;
    std::function<void(const QTime&, const QTime&, int)> m_saved;
};

void stamp(TTable& users, bool in) {
    const QString login = WindowsUserName().left(30);
    users.setIndexName(QString());
    if (users.findKey({login}))
        users.edit();
    else
        users.append();
    users.setValue(QStringLiteral("LoginID"), login);
    if (in) {
        users.setValue(QStringLiteral("LastIn"), Clock::now());
        users.clear(QStringLiteral("LastOut"));
    } else {
        users.setValue(QStringLiteral("LastOut"), Clock::now());
    }
    users.post();
    users.flushBuffers();
}

} // namespace

void TDM::SetBackupInterval(int minutes) {
    if (minutes <= 0) {
        // A zero interval would fire continuously; it means "never".
        AutoBackupTimer.stop();
        AutoBackupTimer.setInterval(0);
        return;
    }
    AutoBackupTimer.start(minutes * 60000);
}

void TDM::OpenDatabase() {
    DataModuleHooks& hooks = DataModuleHooks::get();
    TConfig* cfg = hasConfig() ? &config() : nullptr;
    closeAll();
    DB.disconnect();
    if (cfg) DB.setDirectory(cfg->DataPath);
    try {
        DB.connect();
    } catch (const EngineError&) {
        // Not connected: the tables stay closed and each later OpenTable reports why.
        return;
    }
    if (hooks.UpdateDatabase) step([&] { hooks.UpdateDatabase(*this); });
    if (!DB.connected()) return;
    if (cfg) {
        step([&] {
            GeneratorWiring wiring(*cfg, *this);
            cfg->ImportLegacyTimes();
        });
        SetBackupInterval(cfg->BackupTimerInterval);
    }
    step([&] { StampLastIn(); });
    if (cfg && hooks.OccupancyCheck && Clock::today() != cfg->LastClassOccupancyCheckDate &&
        (cfg->Mail.NotifyOnClassFull || cfg->Mail.NotifyOnClassEmpty))
        step([&] { hooks.OccupancyCheck(*this); });
    if (hooks.RefreshControls) step([&] { hooks.RefreshControls(*this); });
    const bool secure = hooks.SecurityOn && hooks.SecurityOn();
    if (!secure && hooks.WaitingListCheck) step([&] { hooks.WaitingListCheck(*this); });
}

void TDM::StartDatabase() {
    OpenDatabase();
    step([&] { CreateScheduleTable(); });
}

void TDM::StampLastIn() {
    OpenTable(tblUsers);
    if (tblUsers.active()) stamp(tblUsers, true);
}

void TDM::StampLastOut() {
    if (!DB.connected()) return;
    if (!OpenTable(tblUsers) && tblUsers.active()) tblUsers.refresh();
    if (tblUsers.active()) stamp(tblUsers, false);
}

} // namespace qv
