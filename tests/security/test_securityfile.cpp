// The security file "quorvin.obj": its 13-byte record, the move from the program folder, and the
// configuration's reading of it.
#include "configscope.h"
#include "core/config/config.h"
#include "core/security/secure.h"
#include "core/security/securityfile.h"
#include "core/security/textcipher.h"
#include "scriptedprompter.h"
#include "tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike here; tests that care check for existence.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QFile makes no folders, so the folder must exist before the call.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(SecurityFile, ANewFileHoldsTheNewRecordAndRoundTripsTheSwitchAndPassword) {
    qvtest::TempFolder dir;
    const QString path = SecurityFilePath(dir.path());
    CreateSecurityFile(path);
    // A length byte and four version characters, the switch, the password's length and six
    // password bytes: 1 + 4 + 1 + 1 + 6 = 13. The explicit 13 is needed because the literal
    // contains zero bytes. The literal is split after \x04 because the hex escape would otherwise
    // swallow the digit 1.
    EXPECT_EQ(bytesOf(path), QByteArray("\x04" "1.00" "\x00\x00" "\x00\x00\x00\x00\x00\x00", 13));

    TSecure s;
    ASSERT_TRUE(LoadSecurity(s, path));
    EXPECT_FALSE(s.Enabled);
    EXPECT_EQ(s.StoredPassword, "");

    s.Enabled = true;
    s.StoredPassword = "abcdefgh"; // only six characters fit
    ASSERT_TRUE(SaveSecurity(s, path));
    const QByteArray record = bytesOf(path);
    ASSERT_EQ(record.size(), 13);
    EXPECT_EQ(record[5], 1);
    EXPECT_EQ(record[6], 6);
    // The cipher gives one Latin-1 character per input character, so six characters exactly fill
    // bytes 7 to 12. Loading decrypts them, and the last two letters of the password are lost.
    EXPECT_EQ(record.mid(7, 6), EncryptText("abcdef", SecurityFileCipherKey).toLatin1());

    TSecure back;
    ASSERT_TRUE(LoadSecurity(back, path));
    EXPECT_TRUE(back.Enabled);
    EXPECT_EQ(back.StoredPassword, "abcdef");
}

TEST(SecurityFile, RewritingKeepsTheVersionTextAndAnyNonZeroSwitchMeansOn) {
    qvtest::TempFolder dir;
    const QString path = SecurityFilePath(dir.path());
    // The switch byte is 7, and the password length is 0, which makes the z bytes mere filler.
    writeBytes(path, QByteArray("\x04" "0.97" "\x07\x00" "zzzzzz", 13));
    TSecure s;
    ASSERT_TRUE(LoadSecurity(s, path));
    EXPECT_TRUE(s.Enabled);
    s.Enabled = false;
    ASSERT_TRUE(SaveSecurity(s, path));
    // Compares only the length byte, version text and switch. The old "0.97" survives, and the
    // switch is written as a plain 0; the password bytes are left open.
    EXPECT_EQ(bytesOf(path).left(6), QByteArray("\x04" "0.97" "\x00", 6));
    EXPECT_EQ(bytesOf(path).size(), 13);
}

TEST(SecurityFile, AShortOrMissingFileReadsNothingAndIsWrittenWhole) {
    qvtest::PrompterScope prompts;
    qvtest::TempFolder dir;
    const QString path = SecurityFilePath(dir.path());

    TSecure s;
    s.Enabled = true; // keeps the value read so far
    EXPECT_FALSE(LoadSecurity(s, path));
    EXPECT_TRUE(s.Enabled);
    EXPECT_FALSE(QFileInfo::exists(path)); // reading makes no file

    // The length byte announces four version characters, but only three follow.
    writeBytes(path, QByteArray("\x04" "1.0", 4));
    // Turned round from the first check, so both results together show that a failed load leaves
    // Enabled as it was, not at some default.
    s.Enabled = false;
    EXPECT_FALSE(LoadSecurity(s, path));
    EXPECT_FALSE(s.Enabled);

    // A short file is written as a whole new record, not as the fragment plus garbage.
    s.Enabled = true;
    ASSERT_TRUE(SaveSecurity(s, path));
    EXPECT_EQ(bytesOf(path), QByteArray("\x04" "1.00" "\x01\x00" "\x00\x00\x00\x00\x00\x00", 13));
    // A missing or short file is handled silently; only the return value tells the caller.
    EXPECT_TRUE(prompts->boxes().isEmpty());
}

TEST(SecurityFile, AFileThatCannotBeOpenedIsToldWithItsName) {
    qvtest::PrompterScope prompts;
    qvtest::TempFolder dir;
    const QString path = SecurityFilePath(dir.path());
    QDir().mkpath(path); // a folder where the file should be: no file opens there
    TSecure s;
    EXPECT_FALSE(SaveSecurity(s, path));
    EXPECT_FALSE(LoadSecurity(s, path));
    // Saving and loading each show one message. A missing file stays silent on loading, but a path
    // that exists and cannot be opened does not.
    EXPECT_EQ(prompts->texts(), (QStringList{"An Error Occurred: could not access " + path,
                                             "An Error Occurred: could not access " + path}));
}

TEST(SecurityFile, EnsureMovesTheProgramFolderFileOnceAndCreatesOtherwise) {
    qvtest::TempFolder dir;
    const QString program = dir.file("program/"), data = dir.file("data/");
    QDir().mkpath(program);
    QDir().mkpath(data);
    // The switch is on, so a fresh record, whose switch is off, could not pass for the moved file.
    const QByteArray on("\x04" "1.00" "\x01\x00" "\x00\x00\x00\x00\x00\x00", 13);
    writeBytes(SecurityFilePath(program), on);
    EnsureSecurityFile(program, data);
    EXPECT_FALSE(QFileInfo::exists(SecurityFilePath(program)));
    EXPECT_EQ(bytesOf(SecurityFilePath(data)), on);

    // A data folder with its own file keeps it; the program folder's stays where it is.
    writeBytes(SecurityFilePath(program), QByteArray(13, '\x09'));
    EnsureSecurityFile(program, data);
    EXPECT_EQ(bytesOf(SecurityFilePath(data)), on);
    EXPECT_TRUE(QFileInfo::exists(SecurityFilePath(program)));

    const QString other = dir.file("other/");
    QDir().mkpath(other);
    // With no program folder there is nothing to move, so a new 13-byte record is made.
    EnsureSecurityFile({}, other);
    EXPECT_EQ(bytesOf(SecurityFilePath(other)).size(), 13);
}

TEST(SecurityFile, TheConfigurationReadsTheSwitchAndSecurityOnMakesNobodyAdministrator) {
    qvtest::ConfigScope config(false);
    // The hook must be in place before Load, which runs it to fill Secure.
    config->Hooks.LoadSecurity = LoadConfigSecurity;
    config->Load();
    // Stops the test here if Secure is empty, because the next lines dereference it.
    ASSERT_TRUE(config->Secure);
    EXPECT_FALSE(config->Secure->Enabled);
    EXPECT_TRUE(config->IsAdministrator);
    // Loading the configuration also made the missing file in the data folder.
    EXPECT_TRUE(QFileInfo::exists(SecurityFilePath(config->DataPath)));

    TSecure on;
    on.Enabled = true;
    ASSERT_TRUE(SaveSecurity(on, SecurityFilePath(config->DataPath)));
    // Saving changes only the file; the configuration sees the switch after another Load.
    config->Load();
    EXPECT_TRUE(config->Secure->Enabled);
    EXPECT_FALSE(config->IsAdministrator);
    const Rights r = CurrentRights();
    EXPECT_TRUE(r.securityOn);
    EXPECT_FALSE(r.loggedIn);
    EXPECT_FALSE(r.administrator);
    // With security on and nobody logged in, an empty ID gives no rights either.
    EXPECT_FALSE(r.mayActFor(""));
}
