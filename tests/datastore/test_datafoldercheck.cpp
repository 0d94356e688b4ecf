// Telling a folder's troubles apart: no database, missing tables, in use, damaged, and the
// journal of an interrupted write, which is rolled back rather than taken for a missing school.
#include "brokenfolders.h"
#include "testengine.h"
#include "core/datastore/ddl.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/schema.h"
#include "tempfolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;
using State = DataFolderCheck::State;

namespace {

// A single string such as "KEEP1,KEEP2" shows both missing and surplus rooms in one comparison.
QString roomsOf(const QString& folder) {
    TDatabase db;
    db.setDirectory(folder);
    db.connect();
    QStringList rooms;
    for (const QVariant& v : db.column("SELECT RoomID FROM Rooms ORDER BY RoomID"))
        rooms << v.toString();
    return rooms.join(',');
}

} // namespace

TEST(DataFolderCheck, EachTroubleHasItsOwnStateAndMessage) {
    QV_FILE_ENGINE_ONLY();
    qvtest::TempFolder root;
    // The trailing separator lets a file name be appended directly, as done for Quorvin.db below.
    const auto folder = [&](const QString& name) { return root.file(name) + QDir::separator(); };

    CreateBlankDataFolder(folder("ready"));
    QDir().mkpath(folder("empty"));
    CreateBlankDataFolder(folder("incomplete"));
    {
        // Starts from a complete folder and drops one table, so the message must name exactly that
        // table.
        TDatabase db;
        db.setDirectory(folder("incomplete"));
        db.connect();
        DropTable(db, "Users");
    }
    QDir().mkpath(folder("damaged"));
    {
        QFile f(folder("damaged") + "Quorvin.db");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes lack the header that an SQLite file starts with, so the file exists but cannot
        // be read as a database.
        f.write(QByteArray(8192, 'x'));
    }
    CreateBlankDataFolder(folder("busy"));
    // The folder is made before it is locked, and the lock is held until the release near the end
    // of the test.
    qvtest::LockHolder lock(folder("busy"), true);

    struct Case {
        QString folder;
        State state;
        const char* says;
    } cases[] = {
        {folder("ready"), State::Ready, ""},
        {folder("empty"), State::NoDatabase, "is not a data folder: it holds no Quorvin.db"},
        {folder("incomplete"), State::Incomplete, "lacks the tables Users"},
        {folder("damaged"), State::Damaged, "is damaged and cannot be read"},
        {folder("busy"), State::Busy, "is in use by another workstation (engine error 11013"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const DataFolderCheck check = InspectDataFolder(c.folder, 100);
        EXPECT_EQ(int(check.state), int(c.state));
        EXPECT_TRUE(check.describe(c.folder).contains(QString::fromUtf8(c.says)))
            << check.describe(c.folder).toStdString();
        // The description has to stay on one line, whatever the trouble.
        EXPECT_FALSE(check.describe(c.folder).contains('\n'));
        // (HasDataFiles waits the full busy timeout on the locked one.)
        if (c.state != State::Busy) {
            // Only a ready folder counts as having data files: a database that lacks a table, or
            // is damaged, does not.
            EXPECT_EQ(HasDataFiles(c.folder), c.state == State::Ready);
        }
    }
    // Looking never makes, mends or drops anything.
    EXPECT_FALSE(QFile::exists(folder("empty") + "Quorvin.db"));
    EXPECT_EQ(QFileInfo(folder("damaged") + "Quorvin.db").size(), 8192);
    // With the lock gone the same folder is ready, so the busy state came from the lock and left
    // nothing behind.
    lock.release();
    EXPECT_TRUE(InspectDataFolder(folder("busy"), 100).ready());
}

TEST(DataFolderCheck, AnInterruptedWriteIsRolledBackAndTheSchoolOpens) {
    QV_FILE_ENGINE_ONLY();
    qvtest::TempFolder source, crashed;
    CreateBlankDataFolder(source.path());
    // The helper builds the crashed folder from the source, which must be a complete data folder
    // by then. The assertion below confirms that a journal is really there, as the test would
    // prove nothing without it.
    qvtest::MakeInterruptedWrite(source.path(), crashed.path());
    ASSERT_TRUE(QFile::exists(crashed.file("Quorvin.db-journal")));

    const DataFolderCheck check = InspectDataFolder(crashed.path());
    EXPECT_TRUE(check.ready()) << check.describe(crashed.path()).toStdString();
    EXPECT_TRUE(check.recovered);
    // The journal may be deleted or left empty; a file that does not exist also reports size 0, so
    // both outcomes pass.
    EXPECT_FALSE(QFileInfo(crashed.file("Quorvin.db-journal")).size() > 0);
    // Exactly what was committed: none of the half-written rows.
    EXPECT_EQ(roomsOf(crashed.path()), "KEEP1,KEEP2");
}

TEST(DataFolderCheck, AReadOnlyFolderIsReadOrNamedForWhatItNeeds) {
    QV_FILE_ENGINE_ONLY();
    qvtest::TempFolder ready, crashed, source;
    CreateBlankDataFolder(ready.path());
    CreateBlankDataFolder(source.path());
    qvtest::MakeInterruptedWrite(source.path(), crashed.path());
    qvtest::ReadOnlyView readyView(ready.path());
    qvtest::ReadOnlyView crashedView(crashed.path());
    // Where the platform offers no way to make such a folder, the test is skipped and not failed.
    if (!readyView.ok() || !crashedView.ok()) GTEST_SKIP() << "no way to make a read-only folder here";

    const DataFolderCheck readOnly = InspectDataFolder(readyView.path());
    EXPECT_TRUE(readOnly.ready());
    EXPECT_TRUE(readOnly.readOnly);
    TDatabase db;
    db.setDirectory(readyView.path());
    db.connect();
    EXPECT_TRUE(db.readOnly());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Rooms").toInt(), 0);
    try {
        // Reading worked above, so it is the write that must throw. The failure line after it is
        // reached only if the insert went through.
        db.exec("INSERT INTO Rooms (RoomID, Description) VALUES ('R', 'd')");
        ADD_FAILURE() << "wrote into a read-only folder";
    } catch (const EngineError& e) {
        // An error marked as in use suggests that waiting may help, which is not so for a
        // read-only file.
        EXPECT_FALSE(e.inUse()) << "a read-only file is not worth a retry";
    }

    // Rolling back a journal needs write access, so here the trouble can only be reported. It gets
    // its own state, apart from a damaged or missing database.
    const DataFolderCheck stuck = InspectDataFolder(crashedView.path());
    EXPECT_EQ(int(stuck.state), int(State::NeedsRecovery));
    EXPECT_TRUE(stuck.describe(crashedView.path()).contains("half-written"));
    // The journal must keep its content, since it is still needed to undo the half-written change
    // once the folder can be written.
    EXPECT_TRUE(QFileInfo(crashed.file("Quorvin.db-journal")).size() > 0);
}
