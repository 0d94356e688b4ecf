// The engine layer: connections, error codes, locks, transactions, several workstations.
#include "core/datastore/ddl.h"
#include "testengine.h"
#include "core/datastore/engineerror.h"
#include "dsfixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

using namespace qv;
using qvtest::DataFolderTest;

namespace {

// Runs f and turns an EngineError into its code, so a test can compare it with EXPECT_EQ. A result
// of 0 means f finished without error; an exception of another type is not caught here and fails
// the calling test.
int codeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e.code();
    }
    return 0;
}

void addTerm(TDatabase& db, const QString& id) {
    db.exec("INSERT INTO Terms (TermID, Description) VALUES (?, ?)", {id, "d"});
}

} // namespace

TEST(Engine, ConnectingWhereThereIsNoDatabaseFailsWithoutMakingOne) {
    qvtest::TempFolder folder;
    TDatabase db;
    db.setDirectory(folder.path());
    EXPECT_EQ(codeOf([&] { db.connect(); }), EngineCode::NotFound);
    EXPECT_FALSE(db.connected());
    EXPECT_FALSE(db.lastConnectError().isEmpty());
    // SQLite by default creates a missing file when it opens one, so the absence is checked on
    // disk as well as through the error code.
    EXPECT_FALSE(QFile::exists(folder.file("Quorvin.db")));
    db.setDirectory(folder.file("missing/deeper"));
    EXPECT_EQ(codeOf([&] { db.connect(); }), EngineCode::NotFound);
    // A failed connect leaves the object unconnected, and exec then reports TableNotOpen rather
    // than trying the folder again, which would give NotFound.
    EXPECT_EQ(codeOf([&] { db.exec("SELECT 1"); }), EngineCode::TableNotOpen);
}

TEST(Engine, AFileThatIsNotADatabaseIsReportedAsDamaged) {
    qvtest::TempFolder folder;
    QFile f(folder.file("Quorvin.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An SQLite file begins with a fixed header text that a run of 'x' cannot match. The file does
    // exist, so the expected code is HeaderCorrupt and not NotFound.
    f.write(QByteArray(4096, 'x'));
    f.close();
    TDatabase db;
    db.setDirectory(folder.path());
    EXPECT_EQ(codeOf([&] { db.connect(); }), EngineCode::HeaderCorrupt);
    EXPECT_FALSE(db.connected());
    // The folder check answers false for a damaged file; it must not let the engine's error
    // escape.
    EXPECT_FALSE(HasDataFiles(folder.path()));
}

TEST_F(DataFolderTest, UsesTheRollbackJournal) {
    QV_FILE_ENGINE_ONLY();
    EXPECT_EQ(dm->DB.scalar("PRAGMA journal_mode").toString().toLower(), "delete");
    EXPECT_EQ(dm->DB.scalar("PRAGMA busy_timeout").toInt(), TDatabase::defaultBusyTimeout);
}

TEST_F(DataFolderTest, AWriteLockHeldByAnotherConnectionGives11013) {
    TDM other;
    other.connectTo(folder.path());
    // SQLite keeps retrying a locked write until the busy timeout ends, so 100 ms makes the two
    // blocked writes below fail quickly.
    other.DB.setBusyTimeout(100);
    {
        // This guard is never committed, so leaving the block rolls back T1 and releases the write
        // lock. The addTerm after the block depends on that.
        TransactionGuard tx(dm->DB);
        addTerm(dm->DB, "T1");
        EXPECT_EQ(codeOf([&] { addTerm(other.DB, "T2"); }), EngineCode::Locked);
        other.tblTerms.open(); // reading is still possible
        // T1 is still uncommitted in the first connection, so the second one must see an empty
        // table.
        EXPECT_TRUE(other.tblTerms.isEmpty());
        other.tblTerms.append();
        other.tblTerms.setValue("TermID", "T3");
        other.tblTerms.setValue("Description", "d");
        EXPECT_EQ(codeOf([&] { other.tblTerms.post(); }), EngineCode::Locked);
        // The failed post leaves the new row pending; cancel drops it, so T3 cannot turn up in the
        // count below.
        other.tblTerms.cancel();
    }
    // Rolled back: the lock is gone and so is T1.
    addTerm(other.DB, "T2");
    // Only T2 is left: T1 was rolled back and T3 cancelled. Counting through the first connection
    // also shows that it sees the other one's committed row.
    EXPECT_EQ(dm->DB.scalar("SELECT COUNT(*) FROM Terms").toInt(), 1);
}

TEST_F(DataFolderTest, TransactionsCommitOrRollBackAsAWhole) {
    {
        TransactionGuard tx(dm->DB);
        addTerm(dm->DB, "A");
        {
            // A guard opened inside another one acts as a nested level. Without commit it undoes
            // only its own work (B), and the outer transaction stays usable for C.
            TransactionGuard inner(dm->DB);
            addTerm(dm->DB, "B");
        } // inner rolled back alone
        {
            TransactionGuard inner(dm->DB);
            addTerm(dm->DB, "C");
            inner.commit();
        }
        tx.commit();
    }
    EXPECT_EQ(dm->DB.column("SELECT TermID FROM Terms ORDER BY TermID"), QVariantList({"A", "C"}));
    try {
        TransactionGuard tx(dm->DB);
        addTerm(dm->DB, "D");
        // A is already stored, so this throws before the commit. The guard is destroyed while the
        // exception unwinds, which takes D back too and leaves no open transaction by the time the
        // handler runs.
        addTerm(dm->DB, "A"); // duplicate
        tx.commit();
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), EngineCode::KeyViolation);
    }
    EXPECT_FALSE(dm->DB.inTransaction());
    // Still A and C: the D inserted before the failure must not survive.
    EXPECT_EQ(dm->DB.scalar("SELECT COUNT(*) FROM Terms").toInt(), 2);
}

TEST_F(DataFolderTest, QueriesBindValuesAndReturnStoredForms) {
    TQuery& q = dm->qry;
    q.setSql("INSERT INTO Holidays (HolidayDate, Holiday) VALUES (:d, :h)");
    q.bindValue("d", QDate(2024, 12, 25));
    // A parameter may be named with or without its colon; "d" above and ":h" here reach the same
    // statement. The apostrophe in the value needs no escaping because it is bound.
    q.bindValue(":h", "Christmas'");
    EXPECT_EQ(q.execSQL(), 1);
    // The statement is run a second time with new values only, without setting its SQL again.
    q.bindValue("d", QDate(2025, 1, 1));
    q.bindValue("h", QString());
    q.execSQL();
    q.setSql("SELECT * FROM Holidays WHERE HolidayDate >= ? ORDER BY HolidayDate");
    q.addBindValue(QDate(2024, 1, 1));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    // open() already stands on the first row, so no next() is needed before reading. Column names
    // match without regard to case.
    EXPECT_EQ(q.dateValue("holidaydate"), QDate(2024, 12, 25));
    EXPECT_EQ(q.text("Holiday"), "Christmas'");
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.isNull("Holiday")); // the empty text went in as NULL
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(codeOf([&] { q.value("Nope"); }), EngineCode::General);
    // An open query holds no lock: another connection can write meanwhile.
    TDatabase other;
    other.setDirectory(folder.path());
    other.setBusyTimeout(100);
    other.connect();
    EXPECT_EQ(codeOf([&] { addTerm(other, "X"); }), 0);
    EXPECT_EQ(dm->qryRoomTypes.sql(), "SELECT DISTINCT RoomType FROM Rooms\nORDER BY RoomType");
    EXPECT_EQ(dm->qryReport.sql(), "SELECT * FROM Classes");
}

TEST(DataFolder, HasDataFilesNeedsEveryRequiredTable) {
    qvtest::TempFolder folder;
    EXPECT_FALSE(HasDataFiles(folder.path()));
    EXPECT_FALSE(HasDataFiles(QString()));
    EXPECT_FALSE(HasDataFiles(folder.file("nothing-here")));
    // With no database at all, the list of missing tables is the full required list in the same
    // order.
    EXPECT_EQ(MissingDataTables(folder.path()), RequiredTableNames());
    CreateBlankDataFolder(folder.path());
    EXPECT_TRUE(HasDataFiles(folder.path()));
    // Without the trailing separator too.
    QString bare = folder.path();
    bare.chop(1);
    EXPECT_TRUE(HasDataFiles(bare));

    TDatabase db;
    db.setDirectory(folder.path());
    db.connect();
    for (const char* optional : {"Availability", "Holidays", "Transcripts", "WaitingList"})
        DropTable(db, QString::fromLatin1(optional));
    EXPECT_TRUE(HasDataFiles(folder.path()));
    // SQLite compares table names without case, so renaming Users directly to uSERS would clash
    // with the table itself. The step through tmp avoids that.
    db.exec("ALTER TABLE Users RENAME TO tmp");
    db.exec("ALTER TABLE tmp RENAME TO uSERS"); // names match without regard to case
    EXPECT_TRUE(HasDataFiles(folder.path()));

    for (const QString& name : RequiredTableNames()) {
        SCOPED_TRACE(name.toStdString());
        DropTable(db, name);
        EXPECT_FALSE(HasDataFiles(folder.path()));
        EXPECT_EQ(MissingDataTables(folder.path()), QStringList{name});
        // Each table is put back before the next is dropped, so exactly one is missing at a time.
        // The result of FindTableDef is dereferenced unchecked, so every required name needs a
        // definition.
        CreateTable(db, *FindTableDef(name));
        EXPECT_TRUE(HasDataFiles(folder.path()));
    }
}

TEST(DataFolder, DatabaseFileNameMatchesWithoutCase) {
    QV_FILE_ENGINE_ONLY();
    qvtest::TempFolder folder;
    qvtest::TempFolder other;
    CreateBlankDataFolder(other.path());
    ASSERT_TRUE(QFile::copy(other.file("Quorvin.db"), folder.file("QUORVIN.DB")));
    EXPECT_TRUE(HasDataFiles(folder.path()));
    TDM dm;
    dm.connectTo(folder.path());
    EXPECT_TRUE(dm.DB.tableExists("Classes"));
}

TEST(DataFolder, BlankFolderIsMadeWithItsParents) {
    qvtest::TempFolder folder;
    const QString deep = folder.file("a/b/c");
    CreateBlankDataFolder(deep);
    EXPECT_TRUE(HasDataFiles(deep));
    // An empty path is an error, not a request to create the database in the current directory.
    EXPECT_EQ(codeOf([] { CreateBlankDataFolder(QString()); }), EngineCode::NotFound);
}

// ---------------------------------------------------------------- two workstations

namespace {

constexpr int kRounds = 40;

// One workstation's share of the work: add its own rooms, raise a shared counter in a
// transaction, and read what the other one wrote.
void workOn(const QString& folder, const QString& tag) {
    TDM dm;
    dm.connectTo(folder);
    dm.tblRooms.open();
    for (int i = 0; i < kRounds; ++i) {
        dm.tblRooms.append();
        // The tag keeps the keys apart, A0 to A39 and B0 to B39, so the two processes never
        // collide on a RoomID.
        dm.tblRooms.setValue("RoomID", QStringLiteral("%1%2").arg(tag).arg(i));
        dm.tblRooms.setValue("Description", "room");
        dm.tblRooms.post();
        // Reading and writing the counter must share one transaction. If both processes read 5 and
        // each then wrote 6, one increment would be lost.
        TransactionGuard tx(dm.DB);
        const int n = dm.DB.scalar("SELECT Capacity FROM Rooms WHERE RoomID = 'COUNTER'").toInt();
        dm.DB.exec("UPDATE Rooms SET Capacity = ? WHERE RoomID = 'COUNTER'", {n + 1});
        tx.commit();
        dm.tblRooms.refresh();
        // After round i the table holds COUNTER and i + 1 own rows, so at least i + 2; in round 0
        // that is 2. Rows from the other process can only add to it. A failing ASSERT leaves only
        // this function, not the calling test.
        ASSERT_GE(dm.tblRooms.recordCount(), i + 2);
    }
    ASSERT_TRUE(dm.tblRooms.findKey({"COUNTER"}));
}

} // namespace

// Runs only as the second process of the test below.
TEST(SharedFolderChild, Work) {
    const QString folder = qEnvironmentVariable("QV_SHARED_FOLDER");
    if (folder.isEmpty()) GTEST_SKIP() << "run by TwoProcesses.ShareADataFolder";
    workOn(folder, "B");
}

TEST(TwoProcesses, ShareADataFolder) {
    qvtest::TempFolder folder;
    CreateBlankDataFolder(folder.path());
    {
        TDatabase db;
        db.setDirectory(folder.path());
        db.connect();
        // The counter row must exist before either process starts, because the UPDATE in workOn
        // changes nothing when the row is absent.
        db.exec("INSERT INTO Rooms (RoomID, Description, Capacity) VALUES ('COUNTER', 'shared', 0)");
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_SHARED_FOLDER", folder.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The test program starts itself again. The filter limits the child to the one test, so it
    // does not reach this test and start further processes.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SharedFolderChild.Work"});
    ASSERT_TRUE(child.waitForStarted());
    workOn(folder.path(), "A");
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    // Exit code 0 is not enough: a skipped test or a filter matching nothing also ends with 0. The
    // line naming one passed test proves that the child did its work.
    ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();

    TDM dm;
    dm.connectTo(folder.path());
    // Each process adds 1 forty times, so 80 is expected; a lower number means a lost update.
    // COUNTER begins with C, so neither of the two LIKE patterns below counts it.
    EXPECT_EQ(dm.DB.scalar("SELECT Capacity FROM Rooms WHERE RoomID = 'COUNTER'").toInt(), 2 * kRounds);
    EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM Rooms WHERE RoomID LIKE 'A%'").toInt(), kRounds);
    EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM Rooms WHERE RoomID LIKE 'B%'").toInt(), kRounds);
}
