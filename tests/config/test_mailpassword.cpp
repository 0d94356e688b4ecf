#include "configscope.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "core/security/installkey.h"
#include "core/security/textcipher.h"
#include "scriptedprompter.h"
#include "tempfolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

QString storedPassword(const TConfig& c) {
    return IniFile(c.DataIniPath()).readString("MailOptions", "EMailPassword");
}

void writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(MailPassword, IsSealedWithTheInstallationKey) {
    qvtest::ConfigScope c;
    EXPECT_FALSE(QFile::exists(c.paths().InstallKeyFile)); // made only when a secret is stored
    c->Mail.EMailPassword = "s3cret";
    c->SaveSettings();
    const QString stored = storedPassword(*c);
    EXPECT_TRUE(stored.startsWith("qvsb1:")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("s3cret"));
    // Neither the data folder's text nor the old cipher's key reveals it.
    EXPECT_NE(DecryptText(stored, MailCipherKey), "s3cret");
    EXPECT_EQ(QFileInfo(c.paths().InstallKeyFile).size(), InstallKey::Size);
    EXPECT_EQ(c->InstallKeyPath(), c.paths().InstallKeyFile);

    // Another workstation of the same installation (same key file) reads it.
    TConfig same(c.paths());
    same.Load();
    EXPECT_EQ(same.Mail.EMailPassword, "s3cret");
}

TEST(MailPassword, DataFolderAloneDoesNotRevealIt) {
    qvtest::ConfigScope c;
    c->Mail.EMailPassword = "s3cret";
    c->SaveSettings();
    const QString stored = storedPassword(*c);

    // The same data folder opened by an installation with another key, or with none.
    for (const QString& keyFile : {c.root() + "otherkey/Quorvin.key", c.root() + "nokey/Quorvin.key"}) {
        ConfigPaths p = c.paths();
        p.InstallKeyFile = keyFile;
        if (keyFile.contains("otherkey")) InstallKey(keyFile).readOrCreate();
        TConfig other(p);
        other.Load();
        EXPECT_EQ(other.Mail.EMailPassword, "");
        // Saving there keeps the value for the workstations that hold the key.
        other.SaveSettings();
        EXPECT_EQ(storedPassword(other), stored);
    }
    TConfig back(c.paths());
    back.Load();
    EXPECT_EQ(back.Mail.EMailPassword, "s3cret");
}

TEST(MailPassword, ValuesOfTheOldCipherAreReadAndSealedAtOnce) {
    qvtest::ConfigScope c(false);
    // Values the old cipher writes are Latin-1 text; this one holds no line break or blank edge.
    const QString old = EncryptText("secret", MailCipherKey);
    writeText(c.paths().DataPath + "Quorvin.Ini", "[MailOptions]\nEMailPassword=" + old.toUtf8() + "\n");
    c->Load();
    EXPECT_EQ(c->Mail.EMailPassword, "secret");
    EXPECT_TRUE(storedPassword(*c).startsWith("qvsb1:"));
    TConfig again(c.paths());
    again.Load();
    EXPECT_EQ(again.Mail.EMailPassword, "secret");
}

TEST(MailPassword, ClearingItStoresNothing) {
    qvtest::ConfigScope c;
    c->Mail.EMailPassword = "s3cret";
    c->SaveSettings();
    c->Mail.EMailPassword.clear();
    c->SaveSettings();
    EXPECT_EQ(storedPassword(*c), "");
}

TEST(MailPassword, DamagedKeyFileIsAWriteErrorAndStoresNothingWeak) {
    qvtest::ConfigScope c;
    writeText(c.paths().InstallKeyFile, "short");
    c->Mail.EMailPassword = "s3cret";
    c->Mail.HostAddress = "smtp.example";
    qvtest::PrompterScope p;
    c->SaveSettings();
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes().first().caption, "Write error");
    EXPECT_TRUE(p->boxes().first().text.contains(c.paths().InstallKeyFile))
        << p->boxes().first().text.toStdString();
    EXPECT_EQ(storedPassword(*c), "");
    EXPECT_EQ(c->Mail.EMailPassword, "s3cret");
    // Keys before the failing one stay written.
    EXPECT_EQ(IniFile(c->DataIniPath()).readString("MailOptions", "HostAddress"), "smtp.example");
}

// Without a fixed key file the key lives in the data folder: a second workstation (another
// program folder and user) on the same folder opens the password; an older key next to the
// program is read once and moved there.
TEST(MailPassword, TheKeyTravelsWithTheDataFolder) {
    qvtest::TempFolder root;
    const auto workstation = [&](const QString& name) {
        ConfigPaths p = qvtest::configPathsUnder(root.path() + name);
        p.DataPath = root.path() + "school/";
        p.InstallKeyFile.clear();
        QDir().mkpath(p.ProgramFolder);
        QDir().mkpath(p.DataPath);
        return p;
    };
    const ConfigPaths first = workstation("first");
    // An earlier version made the key beside the program.
    const QByteArray oldKey(32, 'q');
    writeText(first.ProgramFolder + "Quorvin.key", oldKey);
    {
        TConfig c(first);
        c.Load();
        c.Mail.EMailPassword = "s3cret";
        c.SaveSettings();
    }
    EXPECT_FALSE(QFile::exists(first.ProgramFolder + "Quorvin.key"));
    QFile moved(first.DataPath + "Quorvin.key");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), oldKey);
    EXPECT_FALSE(moved.permissions() & (QFile::ReadOther | QFile::WriteOther));

    TConfig second(workstation("second"));
    second.Load();
    EXPECT_EQ(second.Mail.EMailPassword, "s3cret");
    EXPECT_EQ(second.InstallKeyPath(), first.DataPath + "Quorvin.key");
}
