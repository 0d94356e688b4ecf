// Opening the database at start-up, the Users stamps, and the data module's end.
#include "common/clock.h"
#include "common/shell.h"
#include "configscope.h"
#include "datastore/datafolder.h"
#include "datastore/datamodule.h"
#include "scriptedprompter.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Clears the program-wide hooks after each test.
class StartStopTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateBlankDataFolder(cfg->DataPath);
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(8, 0, 0)));
    }
    void TearDown() override {
        Clock::reset();
        DataModuleHooks& h = DataModuleHooks::get();
        h.UpdateDatabase = nullptr;
        h.OccupancyCheck = nullptr;
        h.RefreshControls = nullptr;
        h.WaitingListCheck = nullptr;
        h.SecurityOn = nullptr;
    }
    // The Users rows as text, NULL shown as "-".
    QStringList usersRow(TDM& dm) {
        dm.qry.setSql("SELECT LoginID, LastIn, LastOut FROM Users");
        dm.qry.open();
        QStringList out;
        for (const QVariant& v : dm.qry.rows().value(0))
            out << (v.isNull() ? QStringLiteral("-") : v.toString());
        return out;
    }
    qvtest::ConfigScope cfg;
};

} // namespace

TEST_F(StartStopTest, StartDatabaseConnectsStampsAndBuildsTheScheduleTable) {
    QStringList calls;
    DataModuleHooks& h = DataModuleHooks::get();
    h.UpdateDatabase = [&](TDM& dm) { calls << QStringLiteral("update:%1").arg(dm.DB.connected()); };
    h.RefreshControls = [&](TDM&) { calls << "refresh"; };
    h.WaitingListCheck = [&](TDM&) { calls << "waiting"; };
    h.OccupancyCheck = [&](TDM&) { calls << "occupancy"; };
    cfg->BackupTimerInterval = 15;
    {
        TDM dm;
        dm.StartDatabase();
        ASSERT_TRUE(dm.DB.connected());
        EXPECT_EQ(calls, QStringList({"update:1", "refresh", "waiting"}));
        EXPECT_EQ(dm.AutoBackupTimer.interval(), 15 * 60000);
        EXPECT_TRUE(dm.AutoBackupTimer.isActive());
        EXPECT_TRUE(dm.tblScheduleTmp.active());
        EXPECT_EQ(usersRow(dm), QStringList({WindowsUserName().left(30), "2024-05-06 08:00:00", "-"}));
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(17, 30, 0)));
    }
    TDM after;
    after.connectTo(cfg->DataPath);
    EXPECT_EQ(usersRow(after),
              QStringList({WindowsUserName().left(30), "2024-05-06 08:00:00", "2024-05-06 17:30:00"}));

    // The next start empties LastOut again; the same row is used.
    Clock::set(QDateTime(QDate(2024, 5, 7), QTime(8, 0, 0)));
    after.StampLastIn();
    EXPECT_EQ(after.DB.scalar("SELECT COUNT(*) FROM Users").toInt(), 1);
    EXPECT_EQ(usersRow(after).value(2), "-");
}

TEST_F(StartStopTest, OccupancyCheckOncePerDayWhenNoticesAreOn) {
    int checks = 0;
    DataModuleHooks::get().OccupancyCheck = [&](TDM&) { ++checks; };
    DataModuleHooks::get().SecurityOn = [] { return true; };
    int waiting = 0;
    DataModuleHooks::get().WaitingListCheck = [&](TDM&) { ++waiting; };
    TDM dm;
    dm.OpenDatabase();
    EXPECT_EQ(checks, 0); // notices off
    cfg->Mail.NotifyOnClassEmpty = true;
    dm.OpenDatabase();
    EXPECT_EQ(checks, 1);
    cfg->LastClassOccupancyCheckDate = Clock::today();
    dm.OpenDatabase();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(waiting, 0); // security on
}

TEST_F(StartStopTest, BackupIntervalZeroStopsTheTimer) {
    cfg->BackupTimerInterval = 0;
    TDM dm;
    dm.OpenDatabase();
    EXPECT_FALSE(dm.AutoBackupTimer.isActive());
}

TEST_F(StartStopTest, WithoutADatabaseTheProgramStillRuns) {
    QFile::remove(cfg->DataPath + "Quorvin.db");
    qvtest::PrompterScope p;
    TDM dm;
    dm.StartDatabase();
    EXPECT_FALSE(dm.DB.connected());
    EXPECT_TRUE(dm.tblScheduleTmp.active()); // built anyway
    EXPECT_TRUE(p->boxes().isEmpty());
    dm.OpenTable(dm.tblClasses); // the first access says why
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].caption, "Error");
    EXPECT_TRUE(p->boxes()[0].text.contains("Quorvin.db"));
    EXPECT_FALSE(QFile::exists(cfg->DataPath + "Quorvin.db"));
}

TEST_F(StartStopTest, LegacyClassTimesGoToTheGenerator) {
    QFile ini(cfg->ProgramIniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Scheduler]\r\nStartTime=7:00\r\nEndTime=8:00\r\nInterval=30\r\n");
    ini.close();
    qvtest::PrompterScope p;
    p->answer(BtnNo, "Would you like to delete any existing times?");
    TDM dm;
    dm.OpenDatabase();
    EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM ClassTimes").toInt(), 2);
    EXPECT_FALSE(cfg->Hooks.GenerateClassTimes); // the wiring lasts for the import only
    dm.OpenDatabase();                           // imported once
    EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM ClassTimes").toInt(), 2);
}
