// "quorvin upgrade" on a data folder with older tables: what it would do, doing it, and refusals.
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/ddl.h"
#include "core/datastore/schemahistory.h"
#include "core/session/upgradecommand.h"
#include "tempfolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Runs the upgrade command in-process on a data folder that SetUp makes old on purpose: Rooms goes
// back to version 1.0 with one row in it, and Transcripts is removed. That gives exactly two
// changes to find. The tests look at the exit code, the output texts and the database itself;
// without --yes the command only reports.
class UpgradeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        CreateBlankDataFolder(folder.path());
        TDatabase db;
        db.setDirectory(folder.path());
        db.connect();
        DropTable(db, "Rooms");
        CreateTable(db, DefinitionAtVersion("Rooms", 1, 0));
        // This row must survive the upgrade; a table simply made anew would lose it.
        db.exec("INSERT INTO Rooms (RoomID, Description) VALUES ('R1', 'Hall')");
        DropTable(db, "Transcripts");
    }

    int run(const QStringList& args) {
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        return RunUpgradeCommand(args, o, e);
    }
    QByteArray fileHash() {
        QFile f(folder.file("Quorvin.db"));
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    qvtest::TempFolder folder;
    QString out, err;
};

TEST_F(UpgradeCommand, WithoutYesItListsTheChangesAndChangesNothing) {
    const QByteArray before = fileHash();
    // Pending changes without --yes end with 1, so a script can tell them from a finished upgrade,
    // which gives 0.
    EXPECT_EQ(run({"--data-folder", folder.path()}), 1);
    EXPECT_EQ(out.toStdString(), "Rooms 1.0 -> 1.2\nTranscripts created at 1.0\n");
    EXPECT_TRUE(err.startsWith("quorvin upgrade: would upgrade 2 table(s)")) << err.toStdString();
    EXPECT_TRUE(err.contains("--yes"));
    EXPECT_EQ(err.count('\n'), 1);
    // A hash of the whole file also catches a change that the tables would not show.
    EXPECT_EQ(fileHash(), before);
}

TEST_F(UpgradeCommand, WithYesItUpgradesAndASecondRunFindsNothingToDo) {
    // The folder may also be joined to its option with an equals sign.
    EXPECT_EQ(run({"--data-folder=" + folder.path(), "--yes"}), 0) << err.toStdString();
    EXPECT_EQ(out.toStdString(), "Rooms 1.0 -> 1.2\nTranscripts created at 1.0\n");
    EXPECT_TRUE(err.isEmpty());
    TDatabase db;
    db.setDirectory(folder.path());
    db.connect();
    EXPECT_EQ(ReadTableVersion(db, "Rooms").minor, 2);
    EXPECT_EQ(db.scalar("SELECT Description FROM Rooms WHERE RoomID = 'R1'").toString(), "Hall");
    // Closed first, so that the second run does not meet a connection still held by the test.
    db.disconnect();

    EXPECT_EQ(run({"--data-folder", folder.path(), "--yes"}), 0);
    EXPECT_TRUE(out.endsWith("is up to date\n")) << out.toStdString();
}

TEST_F(UpgradeCommand, BadArgumentsAndFoldersWithoutADatabase) {
    // Faulty arguments give 2, a folder that is not a data folder gives 1.
    struct Case {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{}, 2, "--data-folder is required"},
        {{"--data-folder", folder.path(), "--force"}, 2, "--force"},
        {{"--data-folder", folder.path() + "nothing-here"}, 1, "not a data folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(run(c.args), c.code);
        EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1);
    }
}

} // namespace
