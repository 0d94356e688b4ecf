/*
 * Asks for a login ID and password and records who is logged in. The constructor builds the
 * controls and fills the ID list, and showEvent empties the password each time the dialog appears.
 * OKBtnClick clears the recorded login, asks LoginThrottle whether the ID must wait, and lets
 * CheckLogin decide; a match, or a first administrator password that was saved, ends in loggedIn.
 * That method stores the login in the shared configuration, tells the throttle and closes the
 * dialog, while the other outcomes leave it open.
 */
#include "ui/security/PasswordDlg.h"

#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/security/secure.h"
#include "core/security/securitytable.h"
#include "ui/common/help.h"
#include "ui/common/programfont.h"
#include "ui/common/showerror.h"
#include "ui/security/fChangePassword.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace qv;

namespace {

// Login and administrator flag are written together so that they stay in step. Without a
// configuration nothing is recorded; a missing TSecure is created first, as LoginID lives in it.
void setLoginState(const QString& login, bool administrator) {
    if (!hasConfig()) return;
    TConfig& c = config();
    if (!c.Secure) c.Secure = std::make_shared<TSecure>();
    c.Secure->LoginID = login;
    c.IsAdministrator = administrator;
}

QString waitText(int seconds) {
    return TranslateText(QStringLiteral("Too many wrong passwords: wait %1 seconds before the next try."))
        .arg(seconds);
}

} // namespace

TPasswordDlg::TPasswordDlg(TDM& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Login Dialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    LoginID = new QComboBox(this);
    LoginID->setObjectName(QStringLiteral("LoginID"));
    // completer() returns null for a combo box that is not editable, so this must precede the
    // completer calls below.
    LoginID->setEditable(true);
    LoginID->setInsertPolicy(QComboBox::NoInsert);
    // The list completes by popping up its matches; the typed text is never changed under the user.
    LoginID->completer()->setCompletionMode(QCompleter::PopupCompletion);
    LoginID->completer()->setCaseSensitivity(Qt::CaseSensitive);
    Label1 = new QLabel(QStringLiteral("Enter LoginID:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(LoginID);
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Label2 = new QLabel(QStringLiteral("Enter password:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(Password);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(QStringLiteral("Quit and Save Changes"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Quit and Do Not Save Changes"));
    // Without this, Cancel would become the default button when it has the focus, and Enter there
    // would reject the dialog instead of pressing OK.
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* body = new QVBoxLayout(this);
    body->addWidget(Label1);
    body->addWidget(LoginID);
    body->addWidget(Label2);
    body->addWidget(Password);
    body->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    body->addLayout(buttons);
    resize(233, 150);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { ShowHelpContext(HelpLogin); });
    ApplyProgramFont(this);
    fillLoginIDs();
    LoginID->setEditText(QString::fromLatin1(AdministratorLogin));
}

void TPasswordDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) {
        QRect r = geometry();
        r.moveCenter(parentWidget()->window()->geometry().center());
        move(r.topLeft());
    }
    raise();
    activateWindow();
    Password->clear();
    Password->setFocus();
}

void TPasswordDlg::fillLoginIDs() {
    QStringList ids;
    RunShowingErrors([&] { ids = LoginIDs(m_dm); });
    // addItems on an empty combo box selects the first entry and overwrites the edit text, so what
    // was typed is saved here and put back after.
    const QString typed = LoginID->currentText();
    LoginID->clear();
    LoginID->addItems(ids);
    LoginID->setEditText(typed);
}

// The state is stored before accept(), so a caller that resumes after exec() already finds it. The
// administrator test is exact, case included.
void TPasswordDlg::loggedIn(const QString& login) {
    setLoginState(login, login == QLatin1String(AdministratorLogin));
    LoginThrottle::instance().succeeded(login);
    accept();
}

// TfrmChangePassword stores the password itself, so true means it is saved; Cancel gives false and
// the login dialog stays open.
bool TPasswordDlg::setFirstAdministratorPassword() {
    TfrmChangePassword first(m_dm, QString::fromLatin1(AdministratorLogin), this,
                             TfrmChangePassword::Form::FirstPassword);
    return first.exec() == QDialog::Accepted;
}

void TPasswordDlg::OKBtnClick() {
    // Cleared before any check, so each early return below leaves an empty login and no
    // administrator rights.
    setLoginState({}, false);
    const QString login = LoginID->currentText().trimmed();
    LoginThrottle& throttle = LoginThrottle::instance();
    if (const int wait = throttle.secondsToWait(login); wait > 0) {
        MsgBox(waitText(wait), MsgIcon::Warning);
        Password->setFocus();
        return;
    }
    LoginCheck result = LoginCheck::UnknownLogin;
    const QString initial = hasConfig() ? InitialAdministratorPassword(config()) : QString();
    // An error while checking returns here and does not count as a wrong password, since failed()
    // is not called.
    if (!RunShowingErrors([&] { result = CheckLogin(m_dm, login, Password->text(), initial); })) return;
    switch (result) {
    case LoginCheck::Ok:
        loggedIn(login);
        return;
    case LoginCheck::AdministratorPasswordNeeded:
        // No password is built in: the administrator's first login sets one.
        if (setFirstAdministratorPassword()) loggedIn(login);
        return;
    case LoginCheck::WrongPassword: {
        throttle.failed(login);
        QString text = TranslateText(QStringLiteral("Password incorrect."));
        // Asked again after failed(), because this very try may have started a wait; if it returns
        // 5, a second line says to wait 5 seconds.
        if (const int wait = throttle.secondsToWait(login); wait > 0) text += QLatin1Char('\n') + waitText(wait);
        MsgBox(text, MsgIcon::Warning);
        Password->clear();
        Password->setFocus();
        return;
    }
    case LoginCheck::UnknownLogin:
        MsgBox(TranslateText(QStringLiteral("Invalid LoginID.")), MsgIcon::Warning);
        LoginID->setFocus();
        return;
    }
}
