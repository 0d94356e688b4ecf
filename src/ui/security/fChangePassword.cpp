/*
 * Lets a user replace a password, or sets the administrator's first one, with one dialog in two
 * forms. The form given to the constructor decides the title, whether the old password is asked
 * for, and which call btnOKClick makes to store the new one. btnOKClick compares the two new
 * entries before it touches the database and accepts the dialog only after the password is stored,
 * which the login dialog relies on. ShowChangePassword opens it for the current login.
 */
#include "ui/security/fChangePassword.h"

#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/security/secure.h"
#include "core/security/securitytable.h"
#include "ui/common/help.h"
#include "ui/common/programfont.h"
#include "ui/common/showerror.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace qv;

namespace {

QLineEdit* passwordEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    // Longer input is cut while it is entered: pasting 12 characters into an empty field keeps the
    // first 10.
    e->setMaxLength(10);
    return e;
}

} // namespace

TfrmChangePassword::TfrmChangePassword(TDM& dm, const QString& loginId, QWidget* parent, Form form)
    : QDialog(parent), m_dm(dm), m_loginId(loginId), m_form(form) {
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(form == Form::Change ? QStringLiteral("Change Password")
                                        : TranslateText(QStringLiteral("Set Administrator Password")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Tab order follows the order of creation: the three fields from old to repeated, then OK,
    // Cancel and Help.
    edtOldPassword = passwordEdit(this, "edtOldPassword");
    lblOldPassword = new QLabel(QStringLiteral("Enter old password:"), this);
    edtNewPassword = passwordEdit(this, "edtNewPassword");
    lblNewPassword = new QLabel(QStringLiteral("Enter new password:"), this);
    edtNewPassword2 = passwordEdit(this, "edtNewPassword2");
    lblNewPassword2 = new QLabel(QStringLiteral("Re-enter new password:"), this);
    lblOldPassword->setBuddy(edtOldPassword);
    lblNewPassword->setBuddy(edtNewPassword);
    lblNewPassword2->setBuddy(edtNewPassword2);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmChangePassword::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(HelpChangePassword); });

    auto* fields = new QVBoxLayout;
    for (auto [label, edit] : {std::pair{lblOldPassword, edtOldPassword}, std::pair{lblNewPassword, edtNewPassword},
                               std::pair{lblNewPassword2, edtNewPassword2}}) {
        fields->addWidget(label);
        fields->addWidget(edit);
    }
    // The first password has no old one.
    lblOldPassword->setVisible(form == Form::Change);
    // Hidden widgets take no room in the layout. In the first-password form this field stays
    // empty, and btnOKClick does not read it.
    edtOldPassword->setVisible(form == Form::Change);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto* body = new QVBoxLayout(this);
    body->addLayout(fields);
    body->addStretch(1);
    body->addLayout(buttons);
    resize(233, 194);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { ShowHelpContext(HelpChangePassword); });
    ApplyProgramFont(this);
    (form == Form::Change ? edtOldPassword : edtNewPassword)->setFocus();
}

void TfrmChangePassword::btnOKClick() {
    const auto refuse = [this](const char* text) {
        MsgBox(TranslateText(QLatin1String(text)), MsgIcon::Warning);
        edtNewPassword->setFocus();
    };
    // Two blank fields are equal and pass this test, so the next one has to catch them; "abc"
    // against a blank field stops here.
    if (edtNewPassword->text() != edtNewPassword2->text()) return refuse("Passwords do not match.");
    if (edtNewPassword->text().isEmpty()) return refuse("Passwords cannot be blank.");
    // Stays false when ChangePassword turns the change down. An error thrown instead leaves
    // through the return below, since its message has been shown.
    bool changed = false;
    if (!RunShowingErrors([&] {
            if (m_form == Form::FirstPassword) {
                // There is no old password to compare, so any return without an exception counts
                // as success.
                SetLoginPassword(m_dm, m_loginId, edtNewPassword->text());
                changed = true;
            } else {
                changed = ChangePassword(m_dm, m_loginId, edtOldPassword->text(), edtNewPassword->text());
            }
        }))
        return;
    if (!changed) return refuse("Invalid password.");
    MsgBox(TranslateText(QStringLiteral("Password changed.")), MsgIcon::Information);
    // Accepted tells setFirstAdministratorPassword in the login dialog that it may log the
    // administrator in.
    accept();
}

void ShowChangePassword(QWidget* parent) {
    // Without a data module nothing opens and no message appears.
    TDM* dm = TDM::instance();
    if (!dm) return;
    TfrmChangePassword dialog(*dm, CurrentLoginID(), parent);
    dialog.exec();
}
