// The automatic schedulers from the main window's Tools menu, and their status dialog.
#include "configscope.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/scheduling/classclash.h"
#include "core/scheduling/schedule.h"
#include "scriptedprompter.h"
#include "ui/common/fStatusDialog.h"
#include "ui/scheduling/plannerwidget.h"
#include "ui/shell/fMain.h"

#include <QApplication>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;

namespace {

// Runs while the program's globals are set up, before a test starts, so that Qt's standard paths
// lead to test locations and not to the user's own settings. Only the side effect matters; the
// comma expression supplies a value to store.
[[maybe_unused]] const bool testPaths = (QStandardPaths::setTestModeEnabled(true), true);

TEST(StatusDialog, CaptionIsTheStepAndEscOnlyAsksToStop) {
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    TfrmStatusDialog d(&owner);
    EXPECT_EQ(d.windowTitle(), "Status Dialog");
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    // Asks for a stop before the dialog is shown. showStatus must forget it, or a new job would
    // end at once.
    d.cancel(); // left over from an earlier job
    d.showStatus();
    EXPECT_FALSE(d.CancelRequested());
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.isModal());

    d.setText("Creating class list");
    d.setRange(0, 4);
    d.StepIt();
    d.StepIt();
    EXPECT_EQ(d.windowTitle(), "Creating class list");
    EXPECT_EQ(d.ProgressBar1->maximum(), 4);
    // Two steps from 0 in a range of 0 to 4.
    EXPECT_EQ(d.ProgressBar1->value(), 2);

    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.CancelRequested());
    EXPECT_TRUE(d.isVisible()); // the job, not the key, closes it
    d.showStatus();
    EXPECT_FALSE(d.CancelRequested());
}

// Opens a shown main window on a blank data folder with one existing class and a requirement for
// two more.
class AutoScheduleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        InstallClassRules();
        LoadSchedule(*config);
        CreateBlankDataFolder(config->DataPath);
        dm.connectTo(config->DataPath);
        // Gives the class times 9-10, 10-11 and 11-12, each as long as the 60 minutes the
        // requirement asks for.
        for (int h = 9; h < 12; ++h)
            dm.DB.exec("INSERT INTO ClassTimes (StartTime, EndTime, Break) VALUES (?, ?, 0)",
                       {QTime(h, 0), QTime(h + 1, 0)});
        dm.DB.exec("INSERT INTO Rooms (RoomID, Description, Capacity) VALUES ('B12', 'x', 25)");
        dm.DB.exec("INSERT INTO ClassTypes (ClassType) VALUES ('MATH')");
        dm.DB.exec("INSERT INTO Requirements (ClassType, NumberOfClasses, Days, ClassDuration) "
                   "VALUES ('MATH', 2, 'Mo', 60)");
        // Marked Required and placed on Tuesday, this class is replaced when a run succeeds and
        // must survive when the run is stopped.
        dm.DB.exec("INSERT INTO Classes (Class, Days, StartTime, EndTime, Capacity, Required) "
                   "VALUES ('OLD', 'Tu', '09:00:00', '10:00:00', 5, 1)");
        w = std::make_unique<TfrmMain>();
        w->resize(1000, 800);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->RefreshGrid();
        w->UpdateTimes();
        w->RefreshSchedule();
    }
    // The window goes first, while the data module and the configuration still exist.
    void TearDown() override { w.reset(); }

    // Takes the planner's items without sorting out background ones. That works here because the
    // class times are stored with Break 0.
    QStringList blocks() {
        QStringList out;
        const PlannerModel& m = w->Planner1->model();
        for (int i = 0; i < m.itemCount(); ++i)
            out << m.item(i).key;
        out.sort();
        return out;
    }

    qvtest::ConfigScope config;
    TDM dm;
    std::unique_ptr<TfrmMain> w;
};

TEST_F(AutoScheduleWindow, TheMenuCommandBuildsTheClassesAndTheTimetableShowsThem) {
    EXPECT_EQ(blocks(), QStringList{"OLD"});
    qvtest::PrompterScope p;
    (*p).answer(BtnYes, "Running this function will cause all classes to be reassigned. Continue?");
    ASSERT_TRUE(w->runCommand(w->AutoSchedulebyRequirements1));
    EXPECT_EQ((*p).texts().last(), "Class requirements scheduling complete.");
    // The timetable follows the notice of the new classes.
    QTRY_COMPARE_WITH_TIMEOUT(blocks(), QStringList({"MATHA", "MATHB"}), 2000);
    // The status dialog is gone with the job.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfrmStatusDialog*>(top) && top->isVisible());
}

TEST_F(AutoScheduleWindow, EscInTheStatusDialogLeavesTheTimetableAsItWas) {
    // Esc is pressed in the dialog as soon as it shows; the search stops at its first step.
    dm.DB.exec("UPDATE Requirements SET NumberOfClasses = 3, Days = NULL");
    qvtest::PrompterScope p;
    (*p).answer(BtnYes, "Continue?");
    bool pressed = false;
    // A zero interval fires whenever events are processed, so the key reaches the dialog while the
    // job is still running. The pressed flag keeps it to one key press.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmStatusDialog*>(top); d && d->isVisible() && !pressed) {
                QTest::keyClick(d, Qt::Key_Escape);
                pressed = true;
            }
    });
    // Started before the command, which does not return until the job is over.
    poll.start(0);
    ASSERT_TRUE(w->runCommand(w->AutoSchedulebyRequirements1));
    poll.stop();
    // Without a key press the checks below would say nothing about stopping.
    ASSERT_TRUE(pressed);
    // Gives notices still in the queue time to arrive, so that a late change to the timetable
    // would show up below.
    QTest::qWait(10);
    // group_concat joins the names with commas, so a class left behind by the stopped run would
    // make the text differ from "OLD".
    EXPECT_EQ(dm.DB.scalar("SELECT group_concat(Class) FROM Classes").toString(), "OLD");
    EXPECT_EQ(blocks(), QStringList{"OLD"});
}

} // namespace
