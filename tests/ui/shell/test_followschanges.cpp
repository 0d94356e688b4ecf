// The main window follows the data module's change notices: what is changed in the Data Manager,
// by a command of the timetable's block menu or by the Class Selector shows on the timetable
// without any command rebuilding it, and several changes at once cost one rebuild.
#include "configscope.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/scheduling/schedule.h"
#include "scriptedprompter.h"
#include "ui/datamanager/fTables.h"
#include "ui/datamanager/formpage.h"
#include "ui/dbkit/dbcontrols.h"
#include "ui/dbkit/dbnavigator.h"
#include "ui/enrollment/classlistbox.h"
#include "ui/enrollment/fClassSelector.h"
#include "ui/scheduling/plannerwidget.h"
#include "ui/shell/fMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;

namespace {

[[maybe_unused]] const bool testPaths = (QStandardPaths::setTestModeEnabled(true), true);

class FollowsChanges : public ::testing::Test {
protected:
    void SetUp() override {
        LoadSchedule(*config);
        CreateBlankDataFolder(config->DataPath);
        dm.connectTo(config->DataPath);
        for (int h = 8; h < 16; ++h)
            dm.DB.exec("INSERT INTO ClassTimes (StartTime, EndTime, Break) VALUES (?, ?, 0)",
                       {QTime(h, 0), QTime(h + 1, 0)});
        dm.DB.exec("INSERT INTO Rooms (RoomID, Description) VALUES ('B12', 'x')");
        dm.DB.exec("INSERT INTO Classes (Class, Days, StartTime, EndTime, Room, Capacity, Required) "
                   "VALUES ('MATH', 'Mo', '09:00:00', '10:00:00', 'B12', 5, 1)");
        dm.DB.exec("INSERT INTO Students (StudentID) VALUES ('S1')");
        dm.DB.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'MATH')");
        w = std::make_unique<TfrmMain>();
        w->resize(1000, 800);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->RefreshControls();
    }
    void TearDown() override { w.reset(); }

    // The timetable on one student's classes, as the filter dialog leaves it.
    void showStudent(const QString& student) {
        schedule().StudentFilter = student;
        schedule().Filter = TSchedule::StudentExpression(student);
        w->RefreshSchedule();
    }
    // Start of MATH's block on Monday; invalid when it does not show.
    QTime mathStart() {
        const PlannerModel& m = w->Planner1->model();
        for (int i = 0; i < m.itemCount(); ++i)
            if (m.item(i).key == "MATH" && m.item(i).day == 1) return m.item(i).begin;
        return {};
    }
    static void type(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(e, &out);
        QApplication::processEvents();
    }

    qvtest::ConfigScope config;
    TDM dm;
    std::unique_ptr<TfrmMain> w;
};

} // namespace

TEST_F(FollowsChanges, AClassTimeChangedInTheDataManagerShowsOnTheTimetable) {
    qvtest::PrompterScope p;
    ASSERT_EQ(mathStart(), QTime(9, 0));
    TfrmTables tables(dm);
    tables.show();
    ASSERT_TRUE(tables.positionOn("Classes", "MATH"));
    auto* start = qobject_cast<TDBEdit*>(tables.formPage("Classes")->control("StartTime"));
    auto* end = qobject_cast<TDBEdit*>(tables.formPage("Classes")->control("EndTime"));
    ASSERT_TRUE(start && end);
    type(start, "13:00:00");
    type(end, "14:00:00");
    tables.DBNavigator1->btnClick(TDBNavigator::nbPost);
    EXPECT_TRUE(p->boxes().isEmpty()) << p->texts().join("|").toStdString();
    // No command runs: the notice alone brings the timetable up to date.
    QTRY_COMPARE_WITH_TIMEOUT(mathStart(), QTime(13, 0), 2000);
}

TEST_F(FollowsChanges, SeveralNoticesAtOnceRebuildOnceAndOthersNone) {
    QSignalSpy rebuilt(w.get(), &TfrmMain::timetableRebuilt);
    dm.DB.exec("UPDATE Classes SET StartTime = '11:00:00', EndTime = '12:00:00' WHERE Class = 'MATH'");
    dm.DB.exec("DELETE FROM ClassTimes WHERE StartTime = '08:00:00'");
    dm.Changes.announce(DataChange::Classes);
    dm.Changes.announce(DataChange::Rooms);
    dm.Changes.announce(DataChange::ClassTimes);
    EXPECT_EQ(mathStart(), QTime(9, 0)); // nothing yet: the rebuild waits for the event loop
    QTRY_COMPARE_WITH_TIMEOUT(rebuilt.count(), 1, 2000);
    QApplication::processEvents();
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(mathStart(), QTime(11, 0));
    EXPECT_EQ(w->Planner1->model().rowTimes().value(0), QTime(9, 0)); // the times were read again

    dm.Changes.announce(DataChange::Other);
    QApplication::processEvents();
    EXPECT_EQ(rebuilt.count(), 1);
}

TEST_F(FollowsChanges, ABlockMenuCommandReachesTheTimetableThroughOneNotice) {
    qvtest::PrompterScope p;
    QSignalSpy rebuilt(w.get(), &TfrmMain::timetableRebuilt);
    ASSERT_TRUE(mathStart().isValid());
    int math = -1;
    for (int i = 0; i < w->Planner1->model().itemCount(); ++i)
        if (w->Planner1->model().item(i).key == "MATH") math = i;
    ASSERT_GE(math, 0);
    QTest::mouseClick(w->Planner1->viewport(), Qt::RightButton, {}, w->Planner1->itemRect(math).center());
    w->PopupMenu1->hide();
    // Without a key filter the class goes, with its enrollment: a direct statement and a delete of
    // the Classes component in one transaction, announced together once it is committed.
    p->answer(BtnYes, "Are you sure you want to delete this class?");
    ASSERT_TRUE(w->runCommand(w->command("Deleteclass1")));
    EXPECT_TRUE(dm.DB.scalar("SELECT 1 FROM Classes WHERE Class = 'MATH'").isNull());
    EXPECT_TRUE(mathStart().isValid()) << "the command itself rebuilds nothing";
    QTRY_COMPARE_WITH_TIMEOUT(rebuilt.count(), 1, 2000);
    QApplication::processEvents();
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_FALSE(mathStart().isValid());
}

TEST_F(FollowsChanges, AnEnrollmentSavedInTheClassSelectorShowsOnTheStudentsTimetable) {
    qvtest::PrompterScope p;
    dm.DB.exec("INSERT INTO Students (StudentID) VALUES ('S2')");
    showStudent("S2");
    ASSERT_FALSE(mathStart().isValid());
    QSignalSpy rebuilt(w.get(), &TfrmMain::timetableRebuilt);

    TfrmSelectClass selector(dm, TfrmSelectClass::Mode::Classes);
    selector.show();
    QListWidget* students = selector.lbStudents;
    const QList<QListWidgetItem*> s2 = students->findItems("S2", Qt::MatchContains);
    ASSERT_EQ(s2.size(), 1);
    QTest::mouseClick(students->viewport(), Qt::LeftButton, {}, students->visualItemRect(s2[0]).center());
    QApplication::processEvents();
    ASSERT_EQ(selector.currentStudent(), "S2");
    for (int i = 0; i < selector.lboxAvail->count(); ++i)
        selector.lboxAvail->item(i)->setSelected(selector.lboxAvail->item(i)->text() == "MATH");
    QTest::mouseClick(selector.btnLeft, Qt::LeftButton);
    QTest::mouseClick(selector.btnOK, Qt::LeftButton);
    EXPECT_TRUE(p->boxes().isEmpty()) << p->texts().join("|").toStdString();
    EXPECT_FALSE(dm.DB.scalar("SELECT 1 FROM StudentClasses WHERE StudentID = 'S2'").isNull());
    // Saved with the selector still open: the timetable behind it follows.
    QTRY_COMPARE_WITH_TIMEOUT(mathStart(), QTime(9, 0), 2000);
    EXPECT_EQ(rebuilt.count(), 1);
}
