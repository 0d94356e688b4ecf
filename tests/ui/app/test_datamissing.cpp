#include "ui/app/fDataMissing.h"
#include "core/session/foldersearch.h"
#include "core/datastore/datafolder.h"
#include "scriptedprompter.h"
#include "tempfolder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// The relative part is appended directly, so root.path() has to end in a separator already. The
// result ends in one too, which lets callers add a file name without a slash.
QString sub(const qvtest::TempFolder& root, const QString& relative) {
    return QDir::toNativeSeparators(root.path() + relative) + QDir::separator();
}

// A failed ASSERT here leaves only this helper; the calling test records the failure but carries
// on.
void makeFolder(const qvtest::TempFolder& root, const QString& relative, bool marked = false) {
    ASSERT_TRUE(QDir().mkpath(sub(root, relative)));
    if (marked) {
        QFile f(sub(root, relative) + "mark");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
}

// Expects the trailing separator that sub() adds: "north/" gives "north/mark", while "north" would
// look for "northmark".
bool marked(const QString& folder) {
    return QFile::exists(folder + "mark");
}

// Runs the event loop until the condition holds; the limit only keeps a broken test from hanging.
bool waitUntil(const std::function<bool()>& condition) {
    // Events are handled while waiting, so signals queued from the search thread still reach the
    // dialog. The limit is in milliseconds, 20 seconds.
    return QTest::qWaitFor(condition, 20000);
}

} // namespace

TEST(DataMissing, ExplanationNamesTheFolderAndTheDefaultButton) {
    struct Case {
        const char* missing;
        bool blank;
        const char* start;
        bool mentionsDefault;
    };
    // An empty list gives the vague wording, "all" the total one, and other text is quoted as the
    // file names.
    const Case cases[] = {
        {"", true, "At least some data files are missing from /srv/school/. Press cancel", true},
        {"all", false, "All data files are missing from /srv/school/.", false},
        {"Users.Dat", true, "The following data files: Users.Dat\nare missing from /srv/school/.", true},
    };
    for (const Case& c : cases) {
        TfrmDataMissing::BlankCreator creator;
        // Without a creator the function stays empty, which must disable Default and drop the
        // sentence that offers it.
        if (c.blank) creator = [](const QString&, QString&) { return true; };
        TfrmDataMissing dialog("/srv/school/", c.missing, marked, creator);
        dialog.show();
        EXPECT_TRUE(dialog.Label1->text().startsWith(c.start)) << dialog.Label1->text().toStdString();
        EXPECT_EQ(dialog.Label1->text().endsWith(" Press Default to setup a new blank database."),
                  c.mentionsDefault);
        EXPECT_EQ(dialog.btnDefault->isEnabled(), c.blank);
        EXPECT_EQ(dialog.diredtDataPath->text(), "/srv/school/");
        EXPECT_TRUE(dialog.btnSearch->isVisible());
    }
    TfrmDataMissing noSearch("/srv/school/", "", {}, {});
    // A child widget is not visible until its window is shown, so without this call the next check
    // would pass for any dialog.
    noSearch.show();
    EXPECT_FALSE(noSearch.btnSearch->isVisible());
}

TEST(DataMissing, SearchFindsADataFolderTwoLevelsBelowTheRoot) {
    qvtest::TempFolder root;
    makeFolder(root, "", true); // the root itself is never tested
    makeFolder(root, "apps/tools");
    makeFolder(root, "schools/north", true);
    TfrmDataMissing dialog("/nowhere/", "", marked, {});
    dialog.show();
    dialog.diredtDataPath->setText(root.path());
    QTest::mouseClick(dialog.btnSearch, Qt::LeftButton);
    EXPECT_EQ(dialog.panelState->text(), "Searching:");
    ASSERT_TRUE(waitUntil([&] { return dialog.searchThread() == nullptr; }));
    EXPECT_EQ(dialog.panelMessage->text(), "Data found in: " + sub(root, "schools/north"));
    EXPECT_EQ(dialog.diredtDataPath->text(), sub(root, "schools/north"));
    EXPECT_EQ(dialog.btnSearch->text(), "&Search");
}

TEST(DataMissing, SearchThatFindsNothingSaysWhere) {
    qvtest::TempFolder root;
    makeFolder(root, "a/b");
    TfrmDataMissing dialog("/nowhere/", "", marked, {});
    dialog.show();
    dialog.diredtDataPath->setText(root.path());
    QTest::mouseClick(dialog.btnSearch, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog.searchThread() == nullptr; }));
    EXPECT_EQ(dialog.panelMessage->text(), "No data files could be found anywhere in: " + root.path());
    EXPECT_EQ(dialog.diredtDataPath->text(), root.path());
}

TEST(DataMissing, StopPausesAndResumeContinuesTheSearch) {
    qvtest::TempFolder root;
    // Nothing to find, so the walk visits all six folders whatever order the file system lists them in.
    for (const char* f : {"a/1", "a/2", "b/1", "b/2"})
        makeFolder(root, f);
    // The search thread releases reached when it is inside the second folder test, then waits on
    // go, so the pause is requested at a known point.
    QSemaphore reached, go;
    std::atomic_int tests{0};
    const auto test = [&](const QString& folder) {
        if (++tests == 2) {
            reached.release();
            go.acquire();
        }
        return marked(folder);
    };
    TfrmDataMissing dialog("/nowhere/", "", test, {});
    dialog.show();
    dialog.diredtDataPath->setText(root.path());
    QTest::mouseClick(dialog.btnSearch, Qt::LeftButton);
    EXPECT_EQ(dialog.btnSearch->text(), "&Stop");
    // Blocks this thread without running events, which works only because the folder test runs on
    // another one.
    reached.acquire();
    QTest::mouseClick(dialog.btnSearch, Qt::LeftButton);
    EXPECT_EQ(dialog.btnSearch->text(), "&Resume");
    bool paused = false;
    // Connected before go is released, or the signal could be missed. The queued connection runs
    // the lambda on this thread, so a plain bool is enough.
    QObject::connect(
        dialog.searchThread(), &qv::TMyThread::paused, &dialog, [&] { paused = true; }, Qt::QueuedConnection);
    go.release();
    ASSERT_TRUE(waitUntil([&] { return paused; }));
    EXPECT_EQ(tests, 2);

    QTest::mouseClick(dialog.btnSearch, Qt::LeftButton);
    EXPECT_EQ(dialog.btnSearch->text(), "&Stop");
    ASSERT_TRUE(waitUntil([&] { return dialog.searchThread() == nullptr; }));
    // The folders are a, b and their four children. Resuming adds the remaining four to the two
    // already tested; starting over would have given eight.
    EXPECT_EQ(tests, 6);
    EXPECT_EQ(dialog.panelMessage->text(), "No data files could be found anywhere in: " + root.path());
}

TEST(DataMissing, ClosingDuringASearchStopsAndJoinsIt) {
    qvtest::TempFolder root;
    makeFolder(root, "a/b/c");
    // Declared before the dialog so that it outlives the search thread using it.
    QSemaphore reached;
    TfrmDataMissing dialog("/nowhere/", "",
                           [&](const QString&) {
                               reached.release();
                               return false;
                           },
                           {});
    dialog.show();
    dialog.diredtDataPath->setText(root.path());
    QTest::mouseClick(dialog.btnSearch, Qt::LeftButton);
    reached.acquire();
    QTest::mouseClick(dialog.btnSearch, Qt::LeftButton); // pause
    QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Checked with no waiting, so the Cancel click itself must have ended the thread, even a
    // paused one.
    EXPECT_EQ(dialog.searchThread(), nullptr);
}

TEST(DataMissing, EmptyTextsOnlySayWhatIsMissing) {
    int created = 0;
    TfrmDataMissing dialog("/nowhere/", "", marked,
                           [&](const QString&, QString&) { return ++created, true; });
    dialog.show();
    // Blanks alone count as no entry, for both Search and Default.
    dialog.diredtDataPath->setText("   ");
    QTest::mouseClick(dialog.btnSearch, Qt::LeftButton);
    EXPECT_EQ(dialog.panelMessage->text(), "You must enter a search path.");
    EXPECT_EQ(dialog.searchThread(), nullptr);
    QTest::mouseClick(dialog.btnDefault, Qt::LeftButton);
    EXPECT_EQ(dialog.panelMessage->text(), "You must enter a data folder location.");
    EXPECT_EQ(created, 0);
}

TEST(DataMissing, DefaultCreatesTheFolderAndReports) {
    qvtest::PrompterScope prompts;
    qvtest::TempFolder root;
    const QString target = sub(root, "new/school");
    QString createdIn;
    TfrmDataMissing dialog("/nowhere/", "", marked, [&](const QString& folder, QString& error) {
        createdIn = folder;
        if (folder.contains("fail")) {
            error = "disk full";
            return false;
        }
        return true;
    });
    dialog.show();
    dialog.diredtDataPath->setText(" " + target + " ");
    QTest::mouseClick(dialog.btnDefault, Qt::LeftButton);
    // The creator above makes no folder, so the dialog must have made both levels before or after
    // calling it.
    EXPECT_TRUE(QDir(target).exists());
    EXPECT_EQ(createdIn, target);
    dialog.diredtDataPath->setText(sub(root, "fail"));
    QTest::mouseClick(dialog.btnDefault, Qt::LeftButton);
    EXPECT_EQ(prompts->texts(),
              QStringList({"Database created.",
                           "Error: disk full Not all tables could be restored. Make sure no one "
                           "else is using the software."}));
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
}

TEST(DataMissing, SearchWithTheDataFolderTestFindsARealDataFolder) {
    qvtest::TempFolder root;
    makeFolder(root, "backup/old");
    // No makeFolder call comes first, so this call has to create the path as well. The two folders
    // without data must be passed over.
    qv::CreateBlankDataFolder(sub(root, "schools/north"));
    makeFolder(root, "schools/south");
    TfrmDataMissing dialog("/nowhere/", "", qv::HasDataFiles, {});
    dialog.show();
    dialog.diredtDataPath->setText(root.path());
    QTest::mouseClick(dialog.btnSearch, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog.searchThread() == nullptr; }));
    EXPECT_EQ(dialog.panelMessage->text(), "Data found in: " + sub(root, "schools/north"));
}
