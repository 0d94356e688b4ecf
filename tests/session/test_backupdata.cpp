// The program's backup and restore commands: their messages, the re-read settings and the timer.
#include "configscope.h"
#include "core/common/clock.h"
#include "core/config/inifile.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/session/backupdata.h"
#include "core/session/opendatabase.h"
#include "scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Fixture with a data folder whose StudentTerm is "Pupil", a database holding one building, and a
// clock stopped at 2024-03-05 14:07:09. The archive name is made from that time, so the tests can
// expect 2024-03-05_14-07-09.zip.
class BackupDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateBlankDataFolder(cfg->DataPath);
        IniFile(cfg.dataIni()).writeString("Options", "StudentTerm", "Pupil");
        // Loading comes after the write to the ini file, so the settings in memory hold "Pupil"
        // too. The backup path is set afterwards, where the load cannot overwrite it.
        cfg->LoadSettings();
        cfg->DataBackupPath = cfg.root() + "saved/";
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        OpenDatabase(dm);
        ASSERT_TRUE(dm.DB.connected());
        dm.DB.exec("INSERT INTO Buildings (Building) VALUES ('MAIN')");
    }
    // The clock is shared by the whole process; without the reset, later tests would run at the
    // stopped time.
    void TearDown() override { Clock::reset(); }

    int buildings() { return dm.DB.scalar("SELECT count(*) FROM Buildings").toInt(); }

    qvtest::ConfigScope cfg;
    qvtest::PrompterScope prompts;
    TDM dm;
};

} // namespace

TEST_F(BackupDataTest, BackupThenRestoreAsksAndReadsTheSettingsAgain) {
    const BackupResult b = BackupData(cfg->DataBackupPath);
    ASSERT_EQ(b.code, 0) << b.message.toStdString();
    EXPECT_EQ(b.archive, QDir::toNativeSeparators(cfg.root() + "saved/2024-03-05_14-07-09.zip"));

    // The database, the ini file and the settings in memory all move away from the archived state.
    // A full restore must bring the count from 2 back to 1 and the term from "Learner" back to
    // "Pupil".
    dm.DB.exec("INSERT INTO Buildings (Building) VALUES ('ANNEX')");
    IniFile(cfg.dataIni()).writeString("Options", "StudentTerm", "Learner");
    cfg->StudentTerm = "Learner";

    // Cancel: nothing happens.
    prompts->answer(BtnCancel, "Are you sure you want to overwrite your existing data in " + cfg->DataPath +
                                   " with this archived data?");
    RestoreData(dm, b.archive);
    EXPECT_EQ(buildings(), 2);

    prompts->answer(BtnOk);
    RestoreData(dm, b.archive);
    EXPECT_TRUE(prompts->saw("Data restored."));
    ASSERT_TRUE(dm.DB.connected());
    EXPECT_EQ(buildings(), 1);
    EXPECT_EQ(cfg->StudentTerm, "Pupil");
}

TEST_F(BackupDataTest, ABadArchiveIsRefusedAndTheDatabaseReopened) {
    const QString bad = cfg.root() + "bad.zip";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes begin with the signature of a zip entry but no archive follows, so the failure
    // comes while reading the file and after the user has agreed.
    f.write("PK\x03\x04 truncated");
    f.close();
    prompts->answer(BtnOk);
    RestoreData(dm, bad);
    // The first box is the question about overwriting, the second the warning.
    ASSERT_EQ(prompts->boxes().size(), 2);
    const auto& box = prompts->boxes().last();
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_TRUE(box.text.startsWith("Error in Extract. The file is not a readable zip archive"))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith("Your data was not changed."));
    ASSERT_TRUE(dm.DB.connected());
    EXPECT_EQ(buildings(), 1);

    // A missing archive: nothing at all.
    prompts->clear();
    RestoreData(dm, cfg.root() + "none.zip");
    EXPECT_TRUE(prompts->boxes().isEmpty());
}

TEST_F(BackupDataTest, UnusableFolderIsReportedOnce) {
    QFile file(cfg.root() + "plain");
    // "plain" is a file, so no folder can be created beneath it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = cfg.root() + "plain/sub/";
    const BackupResult r = BackupData(folder);
    // This code tells the caller that the user has already seen the message, so it must not be
    // shown again.
    EXPECT_EQ(r.code, AlreadyReported);
    EXPECT_EQ(prompts->texts(), QStringList{"Invalid data backup path: " + folder + "."});
}

TEST_F(BackupDataTest, TimerTickBacksUpOnlyWhenAutoBackupIsOn) {
    const QDir saved(cfg.root() + "saved");
    cfg->AutoBackup = false;
    // Emitting the signal runs the connected handler at once, without waiting for the interval.
    emit dm.AutoBackupTimer.timeout({});
    EXPECT_FALSE(saved.exists());
    cfg->AutoBackup = true;
    emit dm.AutoBackupTimer.timeout({});
    EXPECT_EQ(saved.entryList(QDir::Files), QStringList{"2024-03-05_14-07-09.zip"});
    EXPECT_TRUE(prompts->boxes().isEmpty());
}
