// The Security table: passwords stored only as hashes whoever writes them, the login check, the
// password change and the wait after wrong passwords.
#include "configscope.h"
#include "core/common/clock.h"
#include "core/config/inifile.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/schema.h"
#include "core/security/passwords.h"
#include "core/security/securitytable.h"
#include "scriptedprompter.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

class SecurityTable : public ::testing::Test {
protected:
    void SetUp() override {
        CreateBlankDataFolder(folder.path());
        dm.connectTo(folder.path());
        AttachSecurityRules(dm);
    }
    QString stored(const QString& login) {
        return dm.DB.scalar("SELECT Password FROM Security WHERE LoginID = ?", {login}).toString();
    }
    void insertClear(const QString& login, const QString& password) {
        dm.DB.exec("INSERT INTO Security (LoginID, Password) VALUES (?, ?)", {login, password});
    }

    qvtest::TempFolder folder;
    TDM dm;
};

} // namespace

TEST(Passwords, HashFormVerifyAndTheClearTextOfOlderVersions) {
    const QString hash = HashPassword("pa'ss wörd");
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_FALSE(hash.contains("pa'ss"));
    EXPECT_LE(hash.size(), FindTableDef("Security")->field("Password")->size);
    EXPECT_NE(HashPassword("pa'ss wörd"), hash); // salted
    EXPECT_TRUE(PasswordMatches(hash, "pa'ss wörd"));
    EXPECT_FALSE(PasswordMatches(hash, "pa'ss word"));
    EXPECT_FALSE(PasswordMatches(hash, ""));
    // Clear texts, and values that only look like a hash, are clear texts.
    for (const QString& clear : {QString("secret"), QString("$argon2id$"), QString("$argon2id$v=19$broken")}) {
        EXPECT_FALSE(IsPasswordHash(clear)) << clear.toStdString();
        EXPECT_TRUE(PasswordMatches(clear, clear));
        EXPECT_FALSE(PasswordMatches(clear, clear + "x"));
        EXPECT_TRUE(IsPasswordHash(StoredPasswordForm(clear)));
    }
    EXPECT_FALSE(PasswordMatches("", "")); // an empty stored value opens nothing
    EXPECT_EQ(StoredPasswordForm(hash), hash);
    EXPECT_EQ(StoredPasswordForm(""), "");
}

TEST_F(SecurityTable, EveryPostThroughTheComponentStoresAHash) {
    TTable& t = dm.tblSecure;
    dm.OpenTable(t);
    // A new row as the data manager's grid or an import through the component writes it.
    t.append();
    t.setValue("LoginID", "S1");
    t.setValue("Password", "typed-in-grid");
    t.post();
    EXPECT_TRUE(IsPasswordHash(stored("S1")));
    EXPECT_TRUE(PasswordMatches(stored("S1"), "typed-in-grid"));

    // A clear text that came around the component is hashed by the next post of its row, whatever
    // field that post changes.
    insertClear("S2", "old-clear");
    t.refresh();
    ASSERT_TRUE(t.findKey({"S2"}));
    t.edit();
    t.setValue("LoginID", "S2b");
    t.post();
    EXPECT_TRUE(PasswordMatches(stored("S2b"), "old-clear"));
    EXPECT_TRUE(IsPasswordHash(stored("S2b")));

    // A hash posted as such is kept, not hashed again.
    const QString hash = HashPassword("kept");
    ASSERT_TRUE(t.findKey({"S1"}));
    t.edit();
    t.setValue("Password", hash);
    t.post();
    EXPECT_EQ(stored("S1"), hash);

    // The required field still refuses an empty password.
    t.append();
    t.setValue("LoginID", "S3");
    EXPECT_THROW(t.post(), EngineError);
    t.cancel();
}

TEST_F(SecurityTable, LoginChecksByHashAndConvertsAClearTextOnce) {
    SetLoginPassword(dm, "Administrator", "adm1n");
    SetLoginPassword(dm, "S1", "s1pass");
    insertClear("S2", "clear2");
    struct Case {
        const char* login;
        const char* password;
        LoginCheck expected;
    };
    const Case cases[] = {
        {"Administrator", "adm1n", LoginCheck::Ok},
        {"  S1 ", "s1pass", LoginCheck::Ok}, // the login ID is trimmed
        {"S1", "s1pass ", LoginCheck::WrongPassword},
        {"S1", "", LoginCheck::WrongPassword},
        {"administrator", "adm1n", LoginCheck::UnknownLogin}, // keys compare with case
        {"S9", "s1pass", LoginCheck::UnknownLogin},
        {"", "", LoginCheck::UnknownLogin},
        {"S2", "clear", LoginCheck::WrongPassword},
        {"S2", "clear2", LoginCheck::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckLogin(dm, c.login, c.password, {}), c.expected) << c.login << " / " << c.password;
    EXPECT_TRUE(IsPasswordHash(stored("S2")));
    EXPECT_EQ(CheckLogin(dm, "S2", "clear2", {}), LoginCheck::Ok);
    EXPECT_EQ(CheckLogin(dm, "S2", stored("S2"), {}), LoginCheck::WrongPassword); // the hash is no password
}

TEST_F(SecurityTable, TheAdministratorRowComesFromTheDeploymentOrIsAskedFor) {
    // No row and no deployment password: the administrator must set one; nobody else is helped.
    EXPECT_EQ(CheckLogin(dm, "Administrator", "", {}), LoginCheck::AdministratorPasswordNeeded);
    EXPECT_EQ(CheckLogin(dm, "Administrator", "anything", {}), LoginCheck::AdministratorPasswordNeeded);
    EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM Security").toInt(), 0);

    // With a deployment password the row is added (hashed) by the first press of OK, whoever logs in.
    EXPECT_EQ(CheckLogin(dm, "S1", "x", "first!"), LoginCheck::UnknownLogin);
    EXPECT_TRUE(PasswordMatches(stored("Administrator"), "first!"));
    EXPECT_TRUE(IsPasswordHash(stored("Administrator")));
    EXPECT_EQ(CheckLogin(dm, "Administrator", "first!", "other"), LoginCheck::Ok);

    // A deployment may give the hash itself.
    dm.DB.exec("DELETE FROM Security");
    const QString hash = HashPassword("from-hash");
    EXPECT_TRUE(EnsureAdministratorRow(dm, hash));
    EXPECT_EQ(stored("Administrator"), hash);
}

TEST_F(SecurityTable, TheDeploymentPasswordIsReadFromTheProgramFolderSettings) {
    qvtest::ConfigScope config;
    EXPECT_EQ(InitialAdministratorPassword(*config), "");
    QDir().mkpath(config->ProgramFolder);
    IniFile(config->ProgramIniPath()).writeString("Security", "AdministratorPassword", "deploy-pw");
    EXPECT_EQ(InitialAdministratorPassword(*config), "deploy-pw");
}

TEST_F(SecurityTable, ChangePasswordNeedsTheOldOneAndStoresTheNewHashed) {
    insertClear("S1", "old");
    EXPECT_FALSE(ChangePassword(dm, "S1", "wrong", "new"));
    EXPECT_FALSE(ChangePassword(dm, "S9", "old", "new"));
    EXPECT_FALSE(ChangePassword(dm, "", "old", "new"));
    EXPECT_EQ(stored("S1"), "old");
    EXPECT_TRUE(ChangePassword(dm, "S1", "  old ", "n3w pass")); // the old one is trimmed
    EXPECT_TRUE(IsPasswordHash(stored("S1")));
    EXPECT_TRUE(PasswordMatches(stored("S1"), "n3w pass"));
    EXPECT_FALSE(PasswordMatches(stored("S1"), "old"));
    EXPECT_EQ(LoginIDs(dm), QStringList{"S1"});
}

TEST(LoginThrottle, FiveWrongPasswordsInARowMakeTheNextTryWait) {
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
    Clock::set(start);
    LoginThrottle throttle;
    for (int i = 0; i < 4; ++i)
        throttle.failed("S1");
    EXPECT_EQ(throttle.secondsToWait("S1"), 0);
    throttle.failed("S1");
    EXPECT_EQ(throttle.secondsToWait("S1"), LoginThrottle::WaitSeconds);
    EXPECT_EQ(throttle.secondsToWait("S2"), 0); // per login
    Clock::set(start.addMSecs(2500));
    EXPECT_EQ(throttle.secondsToWait("S1"), 3);
    Clock::set(start.addSecs(LoginThrottle::WaitSeconds));
    EXPECT_EQ(throttle.secondsToWait("S1"), 0);
    throttle.failed("S1"); // still in a row: the wait comes back at once
    EXPECT_EQ(throttle.secondsToWait(" S1 "), LoginThrottle::WaitSeconds);
    throttle.succeeded("S1");
    EXPECT_EQ(throttle.secondsToWait("S1"), 0);
    Clock::reset();
}
