/*
 * Fills the global hook tables with callbacks that need windows, so that start-up and database
 * code can reach the main window through them. The callbacks look the main window up each time
 * they run, so they can be installed before it exists.
 */
#include "ui/app/programwiring.h"

#include "core/common/prompter.h"
#include "core/security/securityfile.h"
#include "core/session/opendatabase.h"
#include "ui/app/program.h"
#include "ui/common/messageboxprompter.h"
#include "ui/security/logincommands.h"
#include "ui/shell/fMain.h"

#include <QFileInfo>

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
    StartupHooks::get().Login = [] {
        TfrmMain* w = TfrmMain::instance();
        // Without a main window the answer is BtnCancel, which RunProgram treats as a refused
        // login.
        return w ? w->loginCommands()->Login() : int(BtnCancel);
    };
    StartupHooks::get().SecurityFilePresent = [](const QString& dataPath) {
        return QFileInfo::exists(SecurityFilePath(dataPath));
    };
}

QList<HookState> ProgramHookStates(const TConfig* config) {
    QList<HookState> out = CoreHookStates(config);
    const StartupHooks& s = StartupHooks::get();
    // A std::function converts to true when it holds a callable, so this reports what is set
    // without calling it.
    out << HookState{QStringLiteral("StartupHooks.Login"), bool(s.Login)}
        << HookState{QStringLiteral("StartupHooks.SecurityFilePresent"), bool(s.SecurityFilePresent)};
    return out;
}

} // namespace qv
