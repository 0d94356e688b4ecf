#pragma once

// The hooks of the core, installed in one place. Start-up calls InstallCoreHooks() once (through
// the program's own wiring, ui/app/programwiring.h), then WireConfiguration() for the
// configuration and WireDataModule() for the data module it makes. Nothing else writes a hook:
// no static initialiser, no constructor.
//
//   qv::InstallCoreHooks();
//   qv::WireConfiguration(*config);
//   qv::TDM dm; qv::WireDataModule(*config, dm);

#include <QList>
#include <QString>

namespace qv {

class TConfig;
class TDM;

// A hook by its struct and member ("OpenDatabaseHooks.StampLastIn") and whether it is set.
struct HookState {
    QString name;
    bool set = false;
};

// The core's own hooks: the rules every data module carries (the room warning on saving a
// class, the hashing of Security passwords), the LastIn/LastOut stamps of opening and closing
// the database, the security switch, the daily occupancy check and the waiting list after it
// opens, and the drop notices of enrollment (mailed silently). Installing twice changes nothing.
void InstallCoreHooks();
// The part of it that mails: the occupancy check, the waiting list and the drop notices.
void InstallMailHooks();
// What a configuration asks of the core: the data-folder test, the security file and the
// schedule filter.
void WireConfiguration(TConfig& config);
// The configuration's old class-time setting goes to this data module's generator, until the
// data module ends.
void WireDataModule(TConfig& config, TDM& dm);

// Every hook the core calls and whether it is set now; the configuration's when one is given.
QList<HookState> CoreHookStates(const TConfig* config);

} // namespace qv
