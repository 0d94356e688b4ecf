// Logging in, out and changing the password, as a person does it: the login dialog, the password
// dialog and the main window's commands and status panel.
#include "../scheduling/filterschool.h"
#include "core/security/passwords.h"
#include "core/security/securityfile.h"
#include "core/security/securitytable.h"
#include "core/session/opendatabase.h"
#include "scriptedprompter.h"
#include "ui/security/PasswordDlg.h"
#include "ui/security/fChangePassword.h"
#include "ui/security/logincommands.h"
#include "ui/shell/fMain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {

// Runs each test with security switched on and nobody logged in as administrator.
class Login : public qvtest::FilterSchool {
protected:
    void SetUp() override {
        FilterSchool::SetUp();
        AttachSecurityRules(*dm);
        // A new object for each test, so that no login is carried over from the one before.
        config->Secure = std::make_shared<TSecure>();
        config->Secure->Enabled = true;
        config->IsAdministrator = false;
    }
    // Reads the column straight from the table, so a test sees what was really stored and not what
    // a dialog reported.
    QString stored(const QString& login) {
        return dm->DB.scalar("SELECT Password FROM Security WHERE LoginID = ?", {login}).toString();
    }
    // Sets the combo box's edit text rather than picking an entry, so logins missing from the list
    // can be tried too. The click returns after the dialog has handled it; an answer to a further
    // modal dialog must therefore be queued before this call.
    static void typeLogin(TPasswordDlg& d, const QString& login, const QString& password) {
        d.LoginID->setEditText(login);
        d.Password->setText(password);
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    }
};

} // namespace

TEST_F(Login, TheDialogListsTheLoginsAndTellsWrongPasswordsAndUnknownLogins) {
    qvtest::PrompterScope prompts;
    SetLoginPassword(*dm, "Administrator", "adm1n");
    SetLoginPassword(*dm, "S1", "s1pass");
    // Written past SetLoginPassword, so the column holds the clear text itself and no hash.
    dm->DB.exec("INSERT INTO Security (LoginID, Password) VALUES ('S2', 'typed-clear')");

    TPasswordDlg d(*dm);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Login Dialog");
    EXPECT_EQ(d.LoginID->currentText(), "Administrator");
    QStringList items;
    for (int i = 0; i < d.LoginID->count(); ++i)
        items << d.LoginID->itemText(i);
    EXPECT_EQ(items, (QStringList{"Administrator", "S1", "S2"}));
    EXPECT_EQ(d.Password->echoMode(), QLineEdit::Password);

    // S9 fails although the password belongs to S1, "administrator" fails because the case of a
    // login counts, and "typed" fails because it is just the beginning of S2's stored text.
    const struct {
        const char* login;
        const char* password;
        const char* message;
    } refused[] = {
        {"S1", "wrong", "Password incorrect."},
        {"S9", "s1pass", "Invalid LoginID."},
        {"administrator", "adm1n", "Invalid LoginID."},
        {"S2", "typed", "Password incorrect."},
    };
    // The same dialog takes the four tries in turn, which works because a refusal leaves it open.
    // Clearing the prompts ties one message to each try.
    for (const auto& c : refused) {
        prompts->clear();
        typeLogin(d, c.login, c.password);
        EXPECT_EQ(prompts->texts(), QStringList{c.message}) << c.login;
        EXPECT_EQ(d.result(), 0) << c.login; // still open
        EXPECT_EQ(CurrentLoginID(), "");
        EXPECT_FALSE(config->IsAdministrator);
    }

    // The clear text typed into the table opens its login once and is then stored hashed.
    prompts->clear();
    // The blanks around the login are dropped: " S2 " logs in as "S2".
    typeLogin(d, " S2 ", "typed-clear");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts->texts().isEmpty());
    EXPECT_EQ(CurrentLoginID(), "S2");
    EXPECT_FALSE(config->IsAdministrator);
    EXPECT_TRUE(IsPasswordHash(stored("S2")));
    EXPECT_TRUE(PasswordMatches(stored("S2"), "typed-clear"));

    // The first dialog was accepted, so the next login gets a new one. The administrator flag that
    // stayed false for S2 must now turn true.
    TPasswordDlg admin(*dm);
    admin.show();
    typeLogin(admin, "Administrator", "adm1n");
    EXPECT_EQ(admin.result(), QDialog::Accepted);
    EXPECT_TRUE(config->IsAdministrator);
    EXPECT_TRUE(CurrentRights().administrator);
}

TEST_F(Login, FiveWrongPasswordsInARowMakeTheNextTryWaitAndSaySo) {
    qvtest::PrompterScope prompts;
    SetLoginPassword(*dm, "S3", "right");
    TPasswordDlg d(*dm);
    d.show();
    // Tries guess0 to guess4. The texts count from 0, so value(3) is the fourth answer, still a
    // plain refusal, and value(4) is the fifth, which announces the wait. For a missing entry
    // value() gives an empty string, so the check fails instead of reading past the end.
    for (int i = 0; i < 5; ++i)
        typeLogin(d, "S3", "guess" + QString::number(i));
    EXPECT_EQ(prompts->texts().value(3), "Password incorrect.");
    EXPECT_EQ(prompts->texts().value(4),
              "Password incorrect.\nToo many wrong passwords: wait 5 seconds before the next try.");
    // Even the right password waits; it is not even checked.
    prompts->clear();
    typeLogin(d, "S3", "right");
    EXPECT_EQ(prompts->texts(), QStringList{"Too many wrong passwords: wait 5 seconds before the next try."});
    EXPECT_EQ(d.result(), 0);
    // Moves the program's clock forward instead of sleeping; with the five seconds over, the same
    // password is accepted.
    Clock::set(Clock::now().addSecs(5));
    typeLogin(d, "S3", "right");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentLoginID(), "S3");
}

TEST_F(Login, TheFirstAdministratorLoginSetsAPasswordInsteadOfAcceptingNone) {
    qvtest::PrompterScope prompts;
    TPasswordDlg d(*dm);
    d.show();
    // Queued before the login is typed, because the click on OK does not return until the password
    // dialog it opens has closed.
    whenModal([](QWidget* w) {
        auto* p = qobject_cast<TfrmChangePassword*>(w);
        ASSERT_TRUE(p);
        // There is no earlier password to confirm, so the field for it stays hidden.
        EXPECT_FALSE(p->edtOldPassword->isVisible());
        p->edtNewPassword->setText("first1");
        p->edtNewPassword2->setText("first2");
        // The two entries differ on this first click, and the dialog has to stay open for the
        // second click to succeed.
        QTest::mouseClick(p->btnOK, Qt::LeftButton);
        p->edtNewPassword2->setText("first1");
        QTest::mouseClick(p->btnOK, Qt::LeftButton);
    });
    typeLogin(d, "Administrator", "");
    // The mismatch comes from the first click and the success from the second. The login that
    // follows adds no message of its own.
    EXPECT_EQ(prompts->texts(), (QStringList{"Passwords do not match.", "Password changed."}));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(config->IsAdministrator);
    EXPECT_TRUE(PasswordMatches(stored("Administrator"), "first1"));

    // Cancelling that question logs nobody in and adds no row.
    dm->DB.exec("DELETE FROM Security");
    // With the table empty there is no administrator password again, so the same question comes
    // up.
    TPasswordDlg again(*dm);
    again.show();
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    typeLogin(again, "Administrator", "");
    EXPECT_EQ(again.result(), 0);
    EXPECT_FALSE(config->IsAdministrator);
    EXPECT_EQ(dm->DB.scalar("SELECT COUNT(*) FROM Security").toInt(), 0);
}

TEST_F(Login, ChangePasswordTellsEveryOutcome) {
    qvtest::PrompterScope prompts;
    SetLoginPassword(*dm, "S1", "old");
    logInAs("S1");
    TfrmChangePassword d(*dm, "S1");
    d.show();
    EXPECT_EQ(d.windowTitle(), "Change Password");
    // QLineEdit also cuts text set from code to this length, so passwords used in these tests must
    // have ten characters or fewer to arrive whole.
    EXPECT_EQ(d.edtNewPassword->maxLength(), 10);
    // The order matters: the refused rows must leave the password as "old", and the last row
    // changes it and closes the dialog. That row also shows that blanks around the old password
    // are dropped.
    const struct {
        const char* old;
        const char* first;
        const char* second;
        const char* message;
    } cases[] = {
        {"old", "abc", "abd", "Passwords do not match."},
        {"old", "", "", "Passwords cannot be blank."},
        {"wrong", "abc", "abc", "Invalid password."},
        {" old ", "n3w", "n3w", "Password changed."},
    };
    for (const auto& c : cases) {
        prompts->clear();
        d.edtOldPassword->setText(c.old);
        d.edtNewPassword->setText(c.first);
        d.edtNewPassword2->setText(c.second);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        EXPECT_EQ(prompts->texts(), QStringList{c.message});
    }
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(PasswordMatches(stored("S1"), "n3w"));
    EXPECT_TRUE(IsPasswordHash(stored("S1")));
}

TEST_F(Login, TheMainWindowFollowsLoginAndLogout) {
    qvtest::PrompterScope prompts;
    SetLoginPassword(*dm, "Administrator", "adm1n");
    SetLoginPassword(*dm, "S1", "s1pass");
    int waitingListChecks = 0;
    // The hook outlives this function's scope but refers to a local counter, so it is set back to
    // null at the end of the test.
    OpenDatabaseHooks::get().WaitingListCheck = [&](TDM&) { ++waitingListChecks; };

    TfrmMain w;
    w.show();
    w.applyLoginState();
    EXPECT_TRUE(w.Login1->isEnabled());
    EXPECT_FALSE(w.Logout1->isEnabled());
    EXPECT_FALSE(w.ChangePassword1->isEnabled());
    EXPECT_TRUE(w.N1->isVisible());
    EXPECT_EQ(w.statusPanel(2), "not logged in");

    // Without the security file nobody can log in.
    EXPECT_EQ(w.loginCommands()->Login(), BtnCancel);
    EXPECT_EQ(prompts->texts(), QStringList{"Cannot find " + config->DataPath + "quorvin.obj."});
    CreateSecurityFile(SecurityFilePath(config->DataPath));

    // Only queues the answer: the fields are filled in when the next modal dialog appears, so call
    // it before the command that opens the dialog. The inner lambda copies login and password
    // because it runs after this one has returned.
    const auto logIn = [](const QString& login, const QString& password) {
        whenModal([=](QWidget* m) {
            auto* d = qobject_cast<TPasswordDlg*>(m);
            ASSERT_TRUE(d);
            d->LoginID->setEditText(login);
            d->Password->setText(password);
            QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        });
    };
    logIn("S1", "s1pass");
    EXPECT_EQ(w.loginCommands()->Login(), BtnOk);
    EXPECT_EQ(waitingListChecks, 1);
    EXPECT_FALSE(w.Login1->isEnabled());
    EXPECT_TRUE(w.Logout1->isEnabled());
    EXPECT_TRUE(w.ChangePassword1->isEnabled());
    // These menu and toolbar actions are closed to an ordinary login. The object name in the
    // message tells which one failed.
    for (QAction* a : {w.DataManager1, w.btnData, w.Options1, w.btnConfig, w.AssignRoomstoClasses1,
                       w.AssignInstructorstoClasses1, w.AssignStudentstoGroups1, w.AutoSchedulebyRequirements1})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(w.statusPanel(2), "S1");

    // Logout, and the administrator logs in.
    logIn("Administrator", "adm1n");
    // Logging out leads straight to the login dialog, where the queued administrator answer is
    // waiting.
    ASSERT_TRUE(w.runCommand(w.Logout1));
    EXPECT_TRUE(config->IsAdministrator);
    EXPECT_TRUE(w.DataManager1->isEnabled());
    EXPECT_TRUE(w.btnData->isEnabled());
    EXPECT_EQ(w.statusPanel(2), "Administrator");

    // Logout and a cancelled login end the program.
    whenModal([&](QWidget* m) {
        // Checked while the login dialog is open, so the window must already show the logged-out
        // state before anyone answers.
        EXPECT_EQ(w.statusPanel(2), "not logged in");
        EXPECT_FALSE(w.DataManager1->isEnabled());
        EXPECT_TRUE(w.Login1->isEnabled());
        qobject_cast<QDialog*>(m)->reject();
    });
    ASSERT_TRUE(w.runCommand(w.Logout1));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(CurrentLoginID(), "");
    // One check for S1 and one for Administrator; the cancelled login adds none.
    EXPECT_EQ(waitingListChecks, 2);
    OpenDatabaseHooks::get().WaitingListCheck = nullptr;
}
