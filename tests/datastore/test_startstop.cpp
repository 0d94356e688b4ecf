// Opening the database at start-up, the Users stamps, and the data module's end.
#include "brokenfolders.h"
#include "testengine.h"
#include "configscope.h"
#include "core/common/clock.h"
#include "core/common/shell.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/session/opendatabase.h"
#include "core/session/wiring.h"
#include "scriptedprompter.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

class StartStopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks are in place before any database is opened, as the opening steps run through
        // them.
        InstallCoreHooks();
        CreateBlankDataFolder(cfg->DataPath);
        // Stops the clock at a known moment, so the stamps can be compared to the second.
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(8, 0, 0)));
    }
    // The clock is shared by the whole process, so a time left set would reach the tests that
    // follow.
    void TearDown() override { Clock::reset(); }
    // The Users rows as text, NULL shown as "-".
    QStringList usersRow(TDM& dm) {
        dm.qry.setSql("SELECT LoginID, LastIn, LastOut FROM Users");
        dm.qry.open();
        QStringList out;
        // With no Users row, value(0) gives an empty list and the result is empty instead of an
        // access out of range.
        for (const QVariant& v : dm.qry.rows().value(0))
            out << (v.isNull() ? QStringLiteral("-") : v.toString());
        return out;
    }
    // As a member it exists before SetUp, which already needs its data path.
    qvtest::ConfigScope cfg;
};

} // namespace

TEST_F(StartStopTest, StartingStampsLastInAndTheEndStampsLastOut) {
    // Cut to 30 characters, the form in which the name is expected in LoginID.
    const QString login = WindowsUserName().left(30);
    cfg->BackupTimerInterval = 15;
    {
        TDM dm;
        StartDatabase(dm);
        ASSERT_TRUE(dm.DB.connected());
        // The setting is in minutes and the timer in milliseconds: 15 becomes 900000.
        EXPECT_EQ(dm.AutoBackupTimer.interval(), 15 * 60000);
        EXPECT_TRUE(dm.AutoBackupTimer.isActive());
        EXPECT_TRUE(dm.tblScheduleTmp.active());
        EXPECT_EQ(usersRow(dm), QStringList({login, "2024-05-06 08:00:00", "-"}));
        // Moved on while the module is still alive, so the destructor at the end of the block
        // stamps 17:30 and not 08:00.
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(17, 30, 0)));
    } // destroyed without the closing steps: the destructor stamps
    TDM after;
    // Connects without the start-up steps, so reading the row does not stamp it anew.
    after.connectTo(cfg->DataPath);
    EXPECT_EQ(usersRow(after), QStringList({login, "2024-05-06 08:00:00", "2024-05-06 17:30:00"}));

    // The next start empties LastOut again in the same row; the closing steps stamp once.
    Clock::set(QDateTime(QDate(2024, 5, 7), QTime(8, 0, 0)));
    OpenDatabase(after);
    EXPECT_EQ(usersRow(after).value(2), "-");
    Clock::set(QDateTime(QDate(2024, 5, 7), QTime(9, 0, 0)));
    CloseDataModule(after);
    EXPECT_FALSE(after.tblScheduleTmp.active());
    // The row can still be read after closing, so the closing steps leave the connection usable.
    EXPECT_EQ(usersRow(after), QStringList({login, "2024-05-07 08:00:00", "2024-05-07 09:00:00"}));
    // Two starts under one login share a single row.
    EXPECT_EQ(after.DB.scalar("SELECT COUNT(*) FROM Users").toInt(), 1);
}

// Two workstations of one login opening at the same instant: the other one's row appears between
// this one's look and its insert. The stamp goes into that row instead of failing the start.
TEST_F(StartStopTest, AStampRowAddedMeanwhileIsStampedInsteadOfRefused) {
    const QString login = WindowsUserName().left(30);
    TDM dm;
    dm.connectTo(cfg->DataPath);
    // With no row for this login, the stamp has to take the way that inserts one.
    dm.DB.exec(QStringLiteral("DELETE FROM Users"));
    dm.OpenTable(dm.tblUsers);
    // The hook runs at every post. If the stamp posts again after the collision, a second insert
    // from here would itself break the key.
    bool raced = false;
    // A before-post hook falls exactly between the stamp's look at the table and its own insert,
    // which makes the race repeatable without a second process.
    dm.tblUsers.addBeforePost([&](TTable&) {
        if (raced) return;
        raced = true;
        dm.DB.exec(QStringLiteral("INSERT INTO Users (LoginID, LastIn) VALUES (?, ?)"),
                   {login, QStringLiteral("2024-05-01 07:00:00")});
    });
    EXPECT_NO_THROW(dm.StampLastIn());
    EXPECT_TRUE(raced);
    EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM Users").toInt(), 1);
    // The other row's older time is overwritten, so the later start wins.
    EXPECT_EQ(usersRow(dm), QStringList({login, "2024-05-06 08:00:00", "-"}));
}

TEST_F(StartStopTest, BackupIntervalZeroStopsTheTimer) {
    cfg->BackupTimerInterval = 0;
    TDM dm;
    // The timer is already running before the setting is read, so it is the opening that has to
    // stop it.
    EXPECT_TRUE(dm.AutoBackupTimer.isActive()); // runs from the start
    OpenDatabase(dm);
    EXPECT_FALSE(dm.AutoBackupTimer.isActive());
}

TEST_F(StartStopTest, WithoutADatabaseTheScheduleTableIsStillBuilt) {
    QV_FILE_ENGINE_ONLY();
    QFile::remove(cfg->DataPath + "Quorvin.db");
    qvtest::PrompterScope p;
    TDM dm;
    StartDatabase(dm);
    EXPECT_FALSE(dm.DB.connected());
    EXPECT_TRUE(dm.tblScheduleTmp.active());
    // Drops the messages of the start itself, so that the count below covers this one access.
    p->clear();
    dm.OpenTable(dm.tblClasses); // each access says why
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].caption, "Error");
    EXPECT_TRUE(p->boxes()[0].text.contains("Quorvin.db"));
    EXPECT_FALSE(QFile::exists(cfg->DataPath + "Quorvin.db")); // nothing made
}

TEST_F(StartStopTest, LegacyClassTimesGoToTheGenerator) {
    QFile ini(cfg->ProgramIniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // From 7:00 to 8:00 in steps of 30 minutes gives two periods, 7:00 to 7:30 and 7:30 to 8:00,
    // hence the two rows expected below.
    ini.write("[Scheduler]\r\nStartTime=7:00\r\nEndTime=8:00\r\nInterval=30\r\n");
    ini.close();
    qvtest::PrompterScope p;
    // The import asks before it adds. The answer is set up beforehand, as the question comes in
    // the middle of opening.
    p->answer(BtnNo, "Would you like to delete any existing times?");
    {
        TDM dm;
        // Comes before the opening, because the import reaches the generator through a hook that
        // this call sets.
        WireDataModule(*cfg, dm);
        OpenDatabase(dm);
        EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM ClassTimes").toInt(), 2);
        OpenDatabase(dm); // imported once
        EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM ClassTimes").toInt(), 2);
    }
    // A hook outliving the module would call into an object that is gone.
    EXPECT_FALSE(cfg->Hooks.GenerateClassTimes); // the wiring ends with the data module
}

// ---------------------------------------------------------------- trouble while opening

namespace {

// Restores the process-wide hooks a test replaces.
struct HooksScope {
    OpenDatabaseHooks saved = OpenDatabaseHooks::get();
    ~HooksScope() { OpenDatabaseHooks::get() = saved; }
};

// Counts over a connection of its own, so it sees what was really committed and not what the
// module under test believes.
int usersCount(const QString& folder) {
    TDatabase db;
    db.setDirectory(folder);
    db.connect();
    return db.scalar("SELECT COUNT(*) FROM Users").toInt();
}

} // namespace

// Another workstation holding the data at start-up: asked about with Retry and Cancel, never an
// end of the program. An exclusive lock keeps the connection out, a write lock only the stamp.
TEST_F(StartStopTest, DataInUseOffersRetryOrCancelAndNothingAborts) {
    QV_FILE_ENGINE_ONLY();
    // The last two columns are the outcome: whether the module ends up connected, and how many
    // Users rows exist, one for a stamp that went through and none otherwise.
    struct Case {
        const char* name;
        bool exclusive;
        int answer;
        bool connected;
        int stamps;
    } cases[] = {
        {"exclusive, cancel", true, BtnCancel, false, 0},
        {"exclusive, retry once free", true, BtnRetry, true, 1},
        {"write lock, cancel", false, BtnCancel, true, 0},
        {"write lock, retry once free", false, BtnRetry, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts over with a new database, so a stamp from the case before cannot be counted
        // again.
        QFile::remove(cfg->DataPath + "Quorvin.db");
        CreateBlankDataFolder(cfg->DataPath);
        qvtest::LockHolder other(cfg->DataPath, c.exclusive);
        qvtest::PrompterScope p;
        p->answer(c.answer, "is in use by another workstation");
        // Frees the data at the moment the question appears, so that the retry succeeds. On Cancel
        // the lock stays until it is released below.
        p->onBox = [&](const QString&) {
            if (c.answer == BtnRetry) other.release();
        };
        {
            TDM dm;
            dm.DB.setBusyTimeout(100);
            EXPECT_NO_THROW(StartDatabase(dm));
            EXPECT_EQ(dm.DB.connected(), c.connected);
            EXPECT_TRUE(dm.tblScheduleTmp.active());
            // One box means that the retry did not have to ask a second time and that Cancel ended
            // the asking.
            ASSERT_EQ(p->boxes().size(), 1) << p->texts().join(" | ").toStdString();
            EXPECT_EQ(p->boxes()[0].caption, "Data in use");
            EXPECT_EQ(p->boxes()[0].buttons, BtnRetry | BtnCancel);
            p->onBox = nullptr;
            // The count below could not connect under an exclusive lock. In the retry cases this
            // is a second release.
            other.release();
            EXPECT_EQ(usersCount(cfg->DataPath), c.stamps);
        }
    }
}

TEST_F(StartStopTest, AFailingStepIsToldByNameAndTheRestStillRuns) {
    HooksScope hooks;
    bool refreshed = false;
    // Three steps are replaced: one fails with an engine error, one succeeds and one fails with an
    // ordinary exception. The refresh must run although a step failed.
    OpenDatabaseHooks::get().StampLastIn = [](TDM&) {
        throw EngineError(EngineCode::WriteError, "disk trouble");
    };
    OpenDatabaseHooks::get().RefreshMainWindow = [&] { refreshed = true; };
    OpenDatabaseHooks::get().WaitingListCheck = [](TDM&) { throw std::runtime_error("no mail host"); };
    qvtest::PrompterScope p;
    TDM dm;
    EXPECT_NO_THROW(OpenDatabase(dm));
    EXPECT_TRUE(dm.DB.connected());
    EXPECT_TRUE(refreshed);
    // Each message opens with the step that failed. The engine error adds its code, 9218, while
    // the ordinary exception gives just its text.
    EXPECT_EQ(p->texts(), QStringList({"Recording the log-in time failed: disk trouble (engine error 9218)",
                                       "The waiting-list check failed: no mail host"}));
}

// A database whose pages are damaged but whose table list still reads: the stamps are not
// written into it before the user has heard about it and chosen.
TEST_F(StartStopTest, ADatabaseFailingItsQuickCheckIsWrittenOnlyWhenTheUserChoosesTo) {
    QV_FILE_ENGINE_ONLY();
    // Yes opens the database read-only and leaves it without a stamp, No lets the program write as
    // usual.
    struct Case {
        int answer;
        bool readOnly;
        int stamps;
    } cases[] = {{BtnYes, true, 0}, {BtnNo, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QFile::remove(cfg->DataPath + "Quorvin.db");
        CreateBlankDataFolder(cfg->DataPath);
        int page = 0, pageSize = 0;
        {
            // The connection ends with this block, before the file is changed by hand underneath
            // it.
            TDatabase db;
            db.setDirectory(cfg->DataPath);
            db.connect();
            // Twenty short rows fit on one page, so the table's root page is also the leaf that
            // holds them.
            for (int i = 0; i < 20; ++i)
                db.exec("INSERT INTO Rooms (RoomID, Description) VALUES (?, 'd')",
                        {QStringLiteral("R%1").arg(i)});
            page = db.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Rooms'").toInt();
            pageSize = db.scalar("PRAGMA page_size").toInt();
        }
        {
            // The leaf's cell count says far more cells than the page can hold.
            QFile f(cfg->DataPath + "Quorvin.db");
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // SQLite numbers pages from 1, so page 5 of 4096 bytes begins at 16384. The cell count
            // is the two bytes at offset 3 of the page header, which puts the write at 16387 in
            // that example.
            ASSERT_TRUE(f.seek(qint64(page - 1) * pageSize + 3));
            f.write(QByteArray("\xff\xff", 2));
        }
        qvtest::PrompterScope p;
        p->answer(c.answer, "fails its integrity check");
        TDM dm;
        EXPECT_NO_THROW(OpenDatabase(dm));
        EXPECT_TRUE(dm.DB.connected());
        EXPECT_EQ(dm.DB.readOnly(), c.readOnly);
        EXPECT_EQ(p->boxes().value(0).caption, "Damaged database");
        dm.DB.disconnect();
        // Users lies on other pages than Rooms, so its rows can still be counted despite the
        // damage.
        EXPECT_EQ(usersCount(cfg->DataPath), c.stamps);
    }
}

TEST_F(StartStopTest, AReadOnlyFolderOpensReadOnlyWithANotice) {
    QV_FILE_ENGINE_ONLY();
    qvtest::ReadOnlyView view(cfg->DataPath);
    if (!view.ok()) GTEST_SKIP() << "no way to make a read-only folder here";
    // Changed before the module is made, so that the start meets the read-only path.
    cfg->DataPath = view.path();
    qvtest::PrompterScope p;
    {
        TDM dm;
        EXPECT_NO_THROW(StartDatabase(dm));
        EXPECT_TRUE(dm.DB.connected());
        EXPECT_TRUE(dm.DB.readOnly());
        EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM Users").toInt(), 0); // no stamp
        // Closing would normally stamp the log-out time, and here it has to get by without
        // writing.
        EXPECT_NO_THROW(CloseDataModule(dm));
    }
    // Counted after the module is gone, so neither the skipped stamps nor the destructor may have
    // raised a further box.
    ASSERT_EQ(p->boxes().size(), 1) << p->texts().join(" | ").toStdString();
    EXPECT_EQ(p->boxes()[0].icon, MsgIcon::Information);
    EXPECT_TRUE(p->boxes()[0].text.contains("opened read-only")) << p->boxes()[0].text.toStdString();
}
