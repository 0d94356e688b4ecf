#include "ui/app/programwiring.h"

#include "core/session/opendatabase.h"
#include "ui/app/program.h"
#include "ui/common/messageboxprompter.h"
#include "ui/shell/fMain.h"

namespace qv {

void InstallProgramHooks() {
    installMessageBoxPrompter();
    InstallWindowHooks();
}

void InstallWindowHooks() {
    InstallCoreHooks();
    OpenDatabaseHooks::get().RefreshMainWindow = [] {
        if (TfrmMain* w = TfrmMain::instance()) w->RefreshControls();
    };
}

QList<HookState> ProgramHookStates(const TConfig* config) {
    QList<HookState> out = CoreHookStates(config);
    const StartupHooks& s = StartupHooks::get();
    out << HookState{QStringLiteral("StartupHooks.Login"), bool(s.Login)}
        << HookState{QStringLiteral("StartupHooks.SecurityFilePresent"), bool(s.SecurityFilePresent)};
    return out;
}

} // namespace qv
