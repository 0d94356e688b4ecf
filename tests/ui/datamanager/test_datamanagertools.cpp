// The Data Manager's backup tools and Delete All Records, driven through their menu commands.
#include "configscope.h"
#include "core/common/clock.h"
#include "core/datamanager/dataviews.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/session/opendatabase.h"
#include "recordinglauncher.h"
#include "scriptedprompter.h"
#include "ui/datamanager/fTables.h"
#include "ui/dbkit/radiogroup.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

namespace {

class DataManagerTools : public ::testing::Test {
protected:
    void SetUp() override {
        CreateBlankDataFolder(config->DataPath);
        config->DataBackupPath = config.root() + "backups/";
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        OpenDatabase(dm);
        dm.DB.exec("INSERT INTO Buildings (Building) VALUES ('MAIN'), ('NORTH')");
    }
    void TearDown() override { Clock::reset(); }

    qint64 buildings() { return dm.DB.scalar("SELECT count(*) FROM Buildings").toLongLong(); }

    // Answers the next file dialog with a file or folder.
    static void choose(const QString& path, QString* shownFolder = nullptr) {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (shownFolder) *shownFolder = dialog->directory().absolutePath();
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    qvtest::ConfigScope config;
    qvtest::PrompterScope prompts;
    TDM dm;
};

} // namespace

TEST_F(DataManagerTools, BackupToAChosenFolderThenRestore) {
    TfrmTables w(dm);
    w.PageControl1->setCurrentIndex(0);
    w.RadioGroup1->setItemIndex(DataViewIndexOf("Buildings"));
    ASSERT_TRUE(w.BackupData1->isEnabled());

    // The dialog starts in the configured backup folder (made for it); another folder is chosen.
    const QString chosen = config.root() + "usb";
    QDir().mkpath(chosen);
    QString shown;
    choose(chosen, &shown);
    w.BackupData1->trigger();
    EXPECT_EQ(shown, QDir(config->DataBackupPath).absolutePath());
    const QString archive = QDir::toNativeSeparators(chosen + "/2024-03-05_14-07-09.zip");
    ASSERT_EQ(prompts->texts(), QStringList{"Data backed up to " + archive + "."});
    EXPECT_EQ(prompts->boxes().last().caption, "Warning");
    EXPECT_EQ(config->DataBackupPath, config.root() + "backups/");

    dm.DB.exec("DELETE FROM Buildings");
    prompts->clear();
    prompts->answer(BtnOk, "with this archived data?");
    choose(archive);
    w.RestoreData1->trigger();
    EXPECT_TRUE(prompts->saw("Data restored."));
    ASSERT_TRUE(dm.DB.connected());
    EXPECT_EQ(buildings(), 2);
    ASSERT_NE(w.currentSource(), nullptr);
    EXPECT_EQ(w.detailTable(), &dm.tblBuildings);
    EXPECT_TRUE(dm.tblBuildings.active());
}

TEST_F(DataManagerTools, DeleteAllRecordsAsksNamesTheTableAndBacksUpFirst) {
    TfrmTables w(dm);
    w.PageControl1->setCurrentIndex(0);
    w.RadioGroup1->setItemIndex(DataViewIndexOf("Buildings"));
    const QString name = w.RadioGroup1->itemText(DataViewIndexOf("Buildings"));

    prompts->answer(BtnCancel, "Delete all records in the " + name + " table?");
    w.DeleteAllRecords1->trigger();
    EXPECT_EQ(buildings(), 2);
    EXPECT_FALSE(QDir(config->DataBackupPath).exists());

    prompts->answer(BtnOk, "Delete all records in the " + name + " table?");
    w.DeleteAllRecords1->trigger();
    EXPECT_EQ(buildings(), 0);
    EXPECT_EQ(QDir(config->DataBackupPath).entryList(QDir::Files), QStringList{"2024-03-05_14-07-09.zip"});
}

TEST_F(DataManagerTools, ExploreBackupFolderOpensTheConfiguredFolder) {
    qvtest::LauncherScope launcher;
    TfrmTables w(dm);
    w.ExploreBackupFolder1->trigger();
    ASSERT_EQ(launcher->urls.size(), 1);
    EXPECT_EQ(QDir(launcher->urls.first().toLocalFile()).absolutePath(),
              QDir(config->DataBackupPath).absolutePath());
}
