#include "ui/app/program.h"
#include "ui/common/windowlanguage.h"

#include "ui/app/Splash.h"
#include "ui/app/fDataMissing.h"

#include "core/common/files.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/reports/starterreports.h"
#include "core/scheduling/schedule.h"
#include "core/session/opendatabase.h"
#include "core/session/wiring.h"
#include "ui/shell/fMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <memory>

namespace qv {

StartupHooks& StartupHooks::get() {
    static StartupHooks hooks;
    return hooks;
}

bool AskDataFolder(QString& folder, const QString& missingFiles, const QString& problem) {
    const auto createBlank = [](const QString& target, QString& error) {
        try {
            CreateBlankDataFolder(target);
            // A school starts with the starter reports; a folder that cannot take them still works.
            InstallStarterReports(QDir(target).filePath(QStringLiteral("Reports")));
            return true;
        } catch (const EngineError& e) {
            error = QString::number(e.code());
            return false;
        }
    };
    TfrmDataMissing dialog(folder, missingFiles, HasDataFiles, createBlank);
    dialog.setProblem(problem);
    if (dialog.exec() != QDialog::Accepted) return false;
    folder = AbsoluteFolderPath(dialog.folderText());
    return true;
}

namespace {

// Asks for a data folder until the configured one holds data that can be read; false when the
// user cancels. Data in use is waited for (Retry) rather than taken for missing, and a damaged
// database is named as such; neither is ever offered a blank database in its place.
bool settleDataFolder(TConfig& c) {
    bool changed = false;
    for (;;) {
        const DataFolderCheck check = InspectDataFolder(c.DataPath);
        if (check.ready()) break;
        QString missing, problem;
        switch (check.state) {
        case DataFolderCheck::State::Busy:
            if (CaptionBox(TranslateText(QStringLiteral("Data in use")), check.describe(c.DataPath),
                           MsgIcon::Warning, BtnRetry | BtnCancel) == BtnRetry)
                continue;
            return false;
        case DataFolderCheck::State::Damaged:
        case DataFolderCheck::State::NeedsRecovery: {
            const QString text = check.describe(c.DataPath);
            problem = text.left(1).toUpper() + text.mid(1);
            break;
        }
        case DataFolderCheck::State::Incomplete:
            missing = check.missing.join(QStringLiteral(", "));
            break;
        default:
            break;
        }
        QString folder = c.DataPath;
        if (!AskDataFolder(folder, missing, problem)) return false;
        c.DataPath = folder;
        changed = true;
    }
    if (changed) {
        // The chosen folder's own settings apply from now on. Its settings file is shared by every
        // workstation of the school: it is read, never written over with what this run held.
        c.LoadSettings();
        // And its own security file: made when it has none, its switch read.
        if (c.Hooks.LoadSecurity) c.IsAdministrator = !c.Hooks.LoadSecurity(c);
        if (!QFileInfo::exists(c.DataIniPath())) {
            if (!QDir(c.DataBackupPath).exists())
                c.DataBackupPath = c.DataPath + QStringLiteral("Backup") + QDir::separator();
            c.SaveSettings();
        }
        c.SaveUserSettings();
    }
    return true;
}

} // namespace

int RunProgram(const ConfigPaths& paths) {
    // A second copy may run beside this one (for example on another data folder): nothing here
    // looks for one.
    auto config = std::make_shared<TConfig>(paths);
    const auto previous = installConfig(config);
    WireConfiguration(*config);
    config->Load();

    if (settleDataFolder(*config)) {
        // Every window from the splash on speaks the configured language.
        InstallWindowTranslation();
        QPointer<TfrmSplash> splash;
        if (config->ShowSplash) {
            splash = new TfrmSplash;
            splash->showNow();
        }
        QApplication::setApplicationDisplayName(QStringLiteral("Quorvin"));
        auto mainWindow = std::make_unique<TfrmMain>();
        auto dm = std::make_unique<TDM>();
        WireDataModule(*config, *dm);
        mainWindow->followChanges(dm->Changes);
        if (splash && config->ShowSplash) splash->close();

        StartDatabase(*dm);

        const StartupHooks& hooks = StartupHooks::get();
        const bool securityOn =
            OpenDatabaseHooks::get().SecurityEnabled && OpenDatabaseHooks::get().SecurityEnabled();
        bool run = true;
        if (securityOn && hooks.Login && hooks.Login() != BtnOk) {
            mainWindow->close();
            run = false;
        }
        if (run) {
            if (!hooks.SecurityFilePresent || hooks.SecurityFilePresent(config->DataPath)) {
                mainWindow->TipsAtFirstShow = true;
                mainWindow->show();
                QApplication::exec();
            } else {
                MsgBox(TranslateText(QStringLiteral("Could not load")) + QLatin1Char(' ') + config->DataPath +
                           QStringLiteral("quorvin.obj") + QLatin1Char('.'),
                       MsgIcon::Warning);
            }
        }
        mainWindow.reset();
        CloseDataModule(*dm);
        dm.reset();
        delete splash.data();
    }
    // Freeing the configuration writes the schedule filter back.
    installConfig(previous);
    return 0;
}

} // namespace qv
