/*
 * Runs the login dialog and the actions around it, and leaves the consequences to whoever listens
 * to its signals. Every path that opens the dialog goes through Login, so a login cancelled after
 * a logout asks for closing just as one cancelled at start-up does.
 */
#include "ui/security/logincommands.h"

#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/security/secure.h"
#include "core/security/securityfile.h"
#include "core/session/opendatabase.h"
#include "ui/common/showerror.h"
#include "ui/security/PasswordDlg.h"
#include "ui/security/fChangePassword.h"

#include <QFileInfo>
#include <QWidget>

using namespace qv;

TLoginCommands::TLoginCommands(QWidget* parent) : QObject(parent), m_parent(parent) {}

int TLoginCommands::Login() {
    const QString dataPath = hasConfig() ? config().DataPath : QString();
    // Tested before the dialog opens. This early return emits no loginStateChanged, since nothing
    // about the login has changed.
    if (!QFileInfo::exists(SecurityFilePath(dataPath))) {
        MsgBox(TranslateText(QStringLiteral("Cannot find")) + QLatin1Char(' ') + dataPath +
                   QLatin1String(SecurityFileName) + QLatin1Char('.'),
               MsgIcon::Warning);
        return BtnCancel;
    }
    TDM* dm = TDM::instance();
    int result = BtnCancel;
    if (dm) {
        TPasswordDlg dialog(*dm, m_parent);
        result = dialog.exec() == QDialog::Accepted ? BtnOk : BtnCancel;
    }
    // Emitted after a cancelled dialog as well, and without an argument: a listener has to read
    // the current state.
    emit loginStateChanged();
    // Waiting students hear of free places; for an ordinary user only his own entries.
    if (result == BtnOk && dm)
        if (const auto& check = OpenDatabaseHooks::get().WaitingListCheck)
            RunShowingErrors([&] { check(*dm); });
    return result;
}

void TLoginCommands::Login1Click() {
    if (Login() != BtnOk) emit closeRequested();
}

void TLoginCommands::Logout1Click() {
    if (hasConfig()) {
        // The rights and the login are cleared before the signal goes out, so that listeners find
        // nobody logged in.
        config().IsAdministrator = false;
        if (config().Secure) config().Secure->LoginID.clear();
    }
    emit loginStateChanged();
    Login1Click();
}

void TLoginCommands::ChangePassword1Click() {
    ShowChangePassword(m_parent);
}
