// "quorvin security" and "quorvin user set-password" run as a script would run them.
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/security/passwords.h"
#include "core/security/securityfile.h"
#include "tempfolder.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// The default code of -1 is none of the codes the tests expect, so a run that did not end normally
// cannot pass for a result.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

// Starts the built program as a separate process and feeds it the input. QUORVIN_EXE has to be a
// string literal supplied by the build, since QStringLiteral accepts nothing else.
Result quorvin(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(QUORVIN_EXE), args);
    p.write(input);
    // Closing the channel gives the child end of file, so a command that reads standard input does
    // not wait for more.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // After a crash exitCode() has no meaning, so -1 is reported in its place.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Opens the database in the test process, so the check sees what the finished command really
// stored and not what it printed.
QString storedPassword(const QString& folder, const QString& login) {
    TDatabase db(QStringLiteral("check"));
    db.setDirectory(folder);
    db.connect();
    return db.scalar(QStringLiteral("SELECT Password FROM Security WHERE LoginID = ?"), {login}).toString();
}

} // namespace

TEST(SecurityCommands, StatusOnAndOffChangeOnlyTheSwitch) {
    qvtest::TempFolder dir;
    CreateBlankDataFolder(dir.path());
    Result r = quorvin({"security", "--data-folder", dir.path(), "status"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "off\n");
    EXPECT_FALSE(QFile::exists(SecurityFilePath(dir.path()))); // status only reads

    r = quorvin({"security", "--data-folder", dir.path(), "on"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Uses the "--data-folder=" spelling once, while the neighbouring calls pass the folder as a
    // separate argument.
    EXPECT_EQ(quorvin({"security", "--data-folder=" + dir.path(), "status"}).out, "on\n");
    EXPECT_EQ(quorvin({"security", "--data-folder", dir.path(), "off"}).code, 0);
    EXPECT_EQ(quorvin({"security", "--data-folder", dir.path(), "status"}).out, "off\n");

    struct Bad {
        QStringList args;
        int code;
    };
    // A wrong command line gives 2; a correct one whose folder does not exist gives 1. For user
    // names, a leading blank and a length of 31 characters are refused as wrong arguments.
    const Bad bad[] = {
        {{"security", "status"}, 2},
        {{"security", "--data-folder", dir.path()}, 2},
        {{"security", "--data-folder", dir.path(), "maybe"}, 2},
        {{"security", "--data-folder", dir.path(), "on", "off"}, 2},
        {{"security", "--data-folder", dir.file("nowhere"), "on"}, 1},
        {{"user", "--data-folder", dir.path(), "set-password"}, 2},
        {{"user", "--data-folder", dir.path(), "set-password", " S1"}, 2},
        {{"user", "--data-folder", dir.path(), "set-password", QString(31, 'x')}, 2},
        {{"user", "--data-folder", dir.path(), "delete", "S1"}, 2},
        {{"user", "--data-folder", dir.file("nowhere"), "set-password", "S1"}, 1},
    };
    for (const Bad& b : bad) {
        // Every case gets a password line, so the set-password cases fail for their arguments and
        // not for want of a password.
        const Result run = quorvin(b.args, "pw\n");
        EXPECT_EQ(run.code, b.code) << b.args.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // Some of the refused calls contained "on", so the switch is read once more to show that none
    // of them took effect.
    EXPECT_EQ(quorvin({"security", "--data-folder", dir.path(), "status"}).out, "off\n");
}

TEST(SecurityCommands, SetPasswordLeavesNoClearTextInTheDataFolder) {
    qvtest::TempFolder dir;
    CreateBlankDataFolder(dir.path());
    const QByteArray password = "Pl41n-T3xt-Never-Stored";
    Result r = quorvin({"user", "--data-folder", dir.path(), "set-password", "Administrator"}, password + "\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "added Administrator\n");
    // The same password arrives with a Windows line ending. The match below is made against this
    // second hash, so it fails if the carriage return is taken as part of the password.
    r = quorvin({"user", "--data-folder", dir.path(), "set-password", "Administrator"}, password + "\r\n");
    EXPECT_EQ(r.out, "password set for Administrator\n");

    const QString stored = storedPassword(dir.path(), "Administrator");
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(PasswordMatches(stored, QString::fromLatin1(password)));
    // Not in the database, its journal or any other file of the folder.
    QDirIterator files(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Hidden files and subfolders are included, and each file is searched as raw bytes, so the
    // format of a file does not matter.
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(password)) << f.fileName().toStdString();
    }

    // An empty password changes nothing.
    r = quorvin({"user", "--data-folder", dir.path(), "set-password", "Administrator"}, "\n");
    // The arguments are in order here and only the input is unusable, hence 1 and not 2.
    EXPECT_EQ(r.code, 1);
    // Comparing the stored text itself, and not just whether the password matches, shows that the
    // row was not even hashed anew.
    EXPECT_EQ(storedPassword(dir.path(), "Administrator"), stored);
}
