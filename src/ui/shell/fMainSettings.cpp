// Where the main window meets the settings: the configured terms, language and font at creation,
// the per-user settings at closing, and RefreshControls.
#include "fMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString TfrmMain::programFolder() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator();
}

QString TfrmMain::dataFolder() {
    return {};
}

QString TfrmMain::secondaryHelpFile() const {
    return {};
}

QString TfrmMain::translate(const QString& text) {
    return text;
}

void TfrmMain::applyConfiguration() {}

void TfrmMain::saveUserSettings() {}

void TfrmMain::SwitchLanguage(const QString& name) {
    Q_UNUSED(name);
}

void TfrmMain::RefreshControls() {
    ApplyRights(false, false, true);
    OpenSite1->setVisible(false);
    N7->setVisible(false);
    // Once shown, the secondary help command stays until the program restarts.
    if (!secondaryHelpFile().isEmpty()) Secondary1->setVisible(true);
    RefreshGrid();
    UpdateTimes();
    RefreshSchedule();
    setWindowTitle(QStringLiteral("Quorvin"));
}
