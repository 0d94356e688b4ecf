// Opening the database at start-up, the Users stamps, and the data module's end.
#include "core/session/opendatabase.h"
#include "core/common/clock.h"
#include "core/common/shell.h"
#include "configscope.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "scriptedprompter.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

class StartStopTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateBlankDataFolder(cfg->DataPath);
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(8, 0, 0)));
    }
    void TearDown() override { Clock::reset(); }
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

TEST_F(StartStopTest, StartingStampsLastInAndTheEndStampsLastOut) {
    const QString login = WindowsUserName().left(30);
    cfg->BackupTimerInterval = 15;
    {
        TDM dm;
        StartDatabase(dm);
        ASSERT_TRUE(dm.DB.connected());
        EXPECT_EQ(dm.AutoBackupTimer.interval(), 15 * 60000);
        EXPECT_TRUE(dm.AutoBackupTimer.isActive());
        EXPECT_TRUE(dm.tblScheduleTmp.active());
        EXPECT_EQ(usersRow(dm), QStringList({login, "2024-05-06 08:00:00", "-"}));
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(17, 30, 0)));
    } // destroyed without the closing steps: the destructor stamps
    TDM after;
    after.connectTo(cfg->DataPath);
    EXPECT_EQ(usersRow(after), QStringList({login, "2024-05-06 08:00:00", "2024-05-06 17:30:00"}));

    // The next start empties LastOut again in the same row; the closing steps stamp once.
    Clock::set(QDateTime(QDate(2024, 5, 7), QTime(8, 0, 0)));
    OpenDatabase(after);
    EXPECT_EQ(usersRow(after).value(2), "-");
    Clock::set(QDateTime(QDate(2024, 5, 7), QTime(9, 0, 0)));
    CloseDataModule(after);
    EXPECT_FALSE(after.tblScheduleTmp.active());
    EXPECT_EQ(usersRow(after), QStringList({login, "2024-05-07 08:00:00", "2024-05-07 09:00:00"}));
    EXPECT_EQ(after.DB.scalar("SELECT COUNT(*) FROM Users").toInt(), 1);
}

TEST_F(StartStopTest, BackupIntervalZeroStopsTheTimer) {
    cfg->BackupTimerInterval = 0;
    TDM dm;
    EXPECT_TRUE(dm.AutoBackupTimer.isActive()); // runs from the start
    OpenDatabase(dm);
    EXPECT_FALSE(dm.AutoBackupTimer.isActive());
}

TEST_F(StartStopTest, WithoutADatabaseTheScheduleTableIsStillBuilt) {
    QFile::remove(cfg->DataPath + "Quorvin.db");
    qvtest::PrompterScope p;
    TDM dm;
    StartDatabase(dm);
    EXPECT_FALSE(dm.DB.connected());
    EXPECT_TRUE(dm.tblScheduleTmp.active());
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
    ini.write("[Scheduler]\r\nStartTime=7:00\r\nEndTime=8:00\r\nInterval=30\r\n");
    ini.close();
    qvtest::PrompterScope p;
    p->answer(BtnNo, "Would you like to delete any existing times?");
    {
        TDM dm;
        OpenDatabase(dm);
        EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM ClassTimes").toInt(), 2);
        OpenDatabase(dm); // imported once
        EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM ClassTimes").toInt(), 2);
    }
    EXPECT_FALSE(cfg->Hooks.GenerateClassTimes); // the wiring ends with the data module
}
