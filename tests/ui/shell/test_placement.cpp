// The timetable as a working surface, driven through the main window: right-clicks, the block
// menu and its commands, and dragging or stretching blocks, on a small school.
#include "configscope.h"
#include "core/config/config.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/enrollment/availability.h"
#include "core/scheduling/classclash.h"
#include "core/scheduling/schedule.h"
#include "scriptedprompter.h"
#include "ui/datamanager/fTables.h"
#include "ui/enrollment/fManageAvailability.h"
#include "ui/scheduling/placementcommands.h"
#include "ui/scheduling/plannerwidget.h"
#include "ui/shell/fMain.h"

#include "core/security/secure.h"
#include <QApplication>
#include <QMenu>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;

namespace {

// Runs during static initialisation, before any test builds its fixture, so whatever asks
// QStandardPaths for a location gets the test directories instead of the user's own. The comma
// expression is there to give the constant a value to be initialised with.
[[maybe_unused]] const bool testPaths = (QStandardPaths::setTestModeEnabled(true), true);

// Columns count from 0 at Sunday, so the bare 3 and 4 used in the tests below are Wednesday and
// Thursday.
const int kMonday = 1, kTuesday = 2; // day columns of "Su,Mo,Tu,We,Th,Fr,Sa"

// Google Test builds a new fixture for each test, so the configuration, data module and window
// start afresh and a test may change rows or settings freely.
class Placement : public ::testing::Test {
protected:
    // The order matters: the data folder exists before the data module connects to it, and the
    // rows are in place before the window is built and told to read them. A fatal failure in here
    // keeps the test body from running.
    void SetUp() override {
        InstallClassRules();
        LoadSchedule(*config);
        CreateBlankDataFolder(config->DataPath);
        dm.connectTo(config->DataPath);
        // Eight one-hour rows: row 0 starts at 08:00, row 1 at 09:00 and row 7 at 15:00. The drags
        // below count in these rows, so moving a block down two rows means two hours later.
        for (int h = 8; h < 16; ++h)
            dm.DB.exec("INSERT INTO ClassTimes (StartTime, EndTime, Break) VALUES (?, ?, 0)",
                       {QTime(h, 0), QTime(h + 1, 0)});
        for (const char* r : {"B12", "C3"})
            dm.DB.exec("INSERT INTO Rooms (RoomID, Description) VALUES (?, 'x')", {QString::fromLatin1(r)});
        for (const char* i : {"Jones", "Smith"})
            dm.DB.exec("INSERT INTO Instructors (InstructorID, Name) VALUES (?, 'x')",
                       {QString::fromLatin1(i)});
        for (const char* s : {"S1", "S2"})
            dm.DB.exec("INSERT INTO Students (StudentID) VALUES (?)", {QString::fromLatin1(s)});
        // The last argument is the capacity. BIO has a single seat, which S2 takes below, so it is
        // full; MATH keeps one of its two seats free. MATH and ART share room B12 on different
        // days, and BIO and CHEM have no instructor.
        addClass("MATH", "Mo,We", "09:00", "10:00", "B12", "Jones", 2);
        addClass("ART", "Tu", "11:00", "12:00", "B12", "Smith", 5);
        addClass("BIO", "Mo", "13:00", "14:00", "C3", "", 1);
        addClass("CHEM", "Th", "09:00", "10:00", "C3", "", 5);
        enroll("S2", "BIO");
        enroll("S1", "MATH");

        w = std::make_unique<TfrmMain>();
        w->resize(1000, 800);
        w->show();
        // The mouse helpers aim at rectangles the planner reports, so the window has to be on
        // screen with its layout done before any test clicks in it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->RefreshGrid();
        w->UpdateTimes();
        w->RefreshSchedule();
    }
    // Destroys the window while the data module and the configuration it was built on still exist.
    void TearDown() override { w.reset(); }

    // Writes the row directly, with no capacity or clash check and no call to the window. Times
    // come as "09:00" and are stored as "09:00:00", the form the comparisons with field() expect.
    void addClass(const QString& key, const QString& days, const QString& start, const QString& end,
                  const QString& room, const QString& instructor, int capacity) {
        dm.DB.exec(
            "INSERT INTO Classes (Class, Days, StartTime, EndTime, Room, Instructor, Capacity, Required) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
            {key, days, start + ":00", end + ":00", room, instructor, capacity});
    }
    // Puts the student in without looking at the capacity, so a test can overfill a class. Paid
    // and Tentative are left to the table's defaults.
    void enroll(const QString& student, const QString& cls) {
        dm.DB.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES (?, ?)", {student, cls});
    }
    // An availability row lists when the entity can be there, so one row for Friday rules out the
    // other days. S1 with such a row cannot take CHEM on Thursday, for example. Tests empty the
    // table again before their next step.
    void unavailable(const QString& entity, int type) {
        // Only Fridays: no class of the fixture meets then.
        dm.DB.exec("INSERT INTO Availability (EntityID, EntityType, Days) VALUES (?, ?, 'Fr')",
                   {entity, type});
    }
    // A placeholder cannot stand for a column name, so the name is put into the SQL text and must
    // be a literal from the test. A missing class and an empty column both give "", which is why
    // tests read the Class column itself to see whether the row still exists.
    QString field(const QString& cls, const char* column) {
        return dm.DB
            .scalar(QStringLiteral("SELECT %1 FROM Classes WHERE Class = ?").arg(QLatin1String(column)),
                    {cls})
            .toString();
    }
    // Sets the filter's keys and "Show &All Classes", then rebuilds as the filter dialog does.
    void setFilter(const QString& room, const QString& instructor, const QString& student, bool showAll) {
        // A reference, so the assignments change the shared filter that the rebuild at the end
        // reads, not a copy.
        TSchedule& f = schedule();
        f.RoomFilter = room;
        f.InstructorFilter = instructor;
        f.StudentFilter = student;
        // BuildExpression takes the student before the instructor, the reverse of this helper's
        // own parameters. Since both are strings, swapping them would compile and filter on the
        // wrong key.
        f.Filter = TSchedule::BuildExpression({}, room, student, instructor, {});
        w->ShowAllClasses1->setChecked(showAll);
        w->RefreshSchedule();
    }

    TPlannerWidget& planner() { return *w->Planner1; }
    // A class has one block for each day it meets, so the key alone is not enough: MATH has one on
    // Monday and one on Wednesday. The index holds until the next rebuild, after which it must be
    // looked up again; -1 means no such block is shown.
    int block(const QString& key, int day) {
        const PlannerModel& m = planner().model();
        for (int i = 0; i < m.itemCount(); ++i)
            if (m.item(i).key == key && m.item(i).day == day) return i;
        return -1;
    }
    // A right-click on the block, as a person would; the menu that opens is closed again.
    void rightClick(const QString& key, int day) {
        // The assertion leaves just this helper, not the calling test. The click selects the block
        // and sets which commands are enabled; both outlast the closing of the menu, so callers
        // can check them or run a command afterwards.
        const int index = block(key, day);
        ASSERT_GE(index, 0) << key.toStdString();
        QTest::mouseClick(planner().viewport(), Qt::RightButton, {}, planner().itemRect(index).center());
        w->PopupMenu1->hide();
    }
    // Both points are in viewport coordinates. The pointer passes a halfway point and reaches the
    // target before the button is released, so the planner sees a movement and not just a press
    // and a release. An accepted drop changes the data, hence the wait for the rebuild.
    void drag(const QPoint& from, const QPoint& to) {
        QWidget* vp = planner().viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, (from + to) / 2 + QPoint(0, 1));
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        settle();
    }
    // Runs a command as a click would, then lets the timetable follow what it changed.
    bool run(QAction* command) {
        // A command that opens a modal dialog does not return until the dialog closes, so the wait
        // begins once its changes have been made.
        const bool ran = w->runCommand(command);
        settle();
        return ran;
    }
    // The timetable rebuilds from the event loop after change notices.
    void settle() {
        // Waiting lets the event loop run, which the pending rebuild needs. The limit of 1000
        // short waits turns a rebuild that never comes into a failed assertion instead of a hung
        // test.
        for (int i = 0; i < 1000 && w->rebuildPending(); ++i)
            QTest::qWait(1);
        ASSERT_FALSE(w->rebuildPending());
    }
    // The first cell stands for all rows. Height does not follow duration: a quarter-hour row is
    // as tall as an hour row, which the short-row test relies on.
    int rowHeight() { return planner().cellRect(0, 0).height(); }
    int colWidth() { return planner().cellRect(0, 0).width(); }

    // Members are destroyed in reverse order, so the configuration, declared first, outlives the
    // data module and the window.
    qvtest::ConfigScope config;
    TDM dm;
    std::unique_ptr<TfrmMain> w;
};

TEST_F(Placement, EveryCommandNeedsASelectedBlock) {
    // While this scope lives, message boxes are recorded and answered from the script instead of
    // waiting for a person.
    qvtest::PrompterScope p;
    TPlacementCommands& c = *w->placement();
    // The handlers are called directly, not through their menu actions, so it is their own check
    // for a selection that has to stop them.
    c.Deleteclass1Click();
    c.Addclass1Click();
    c.Editclass1Click();
    c.Assigntoroom1Click();
    c.Assigntoinstructor1Click();
    EXPECT_EQ(p->texts(), QStringList(5, "An item must be selected first."));
    EXPECT_EQ(p->boxes()[0].caption, "Warning");

    // A right-click on an empty place opens no block menu, and leaves no block selected for the
    // commands to act on, also after a block was selected before.
    rightClick("MATH", kMonday);
    EXPECT_EQ(c.selectedKey(), "MATH");
    // Row 6 on Monday is 14:00 to 15:00, just below BIO, which ends at 14:00, so no block lies
    // under the pointer.
    QTest::mouseClick(planner().viewport(), Qt::RightButton, {}, planner().cellRect(kMonday, 6).center());
    EXPECT_FALSE(w->PopupMenu1->isVisible());
    EXPECT_EQ(c.selectedKey(), "");
    EXPECT_EQ(planner().selectedItem(), -1);
    c.Deleteclass1Click();
    // Five warnings from the first round and one from this call. The two checks after it cover
    // both things a delete could have done to MATH: clear its instructor or remove the class.
    EXPECT_EQ(p->texts().size(), 6);
    EXPECT_EQ(field("MATH", "Instructor"), "Jones");
    EXPECT_EQ(field("MATH", "Class"), "MATH");
}

TEST_F(Placement, MenuOffersAssignAndAddOnlyForBlocksOutsideTheFilterWhileAllShow) {
    const struct {
        const char* name;
        const char* room;
        const char* instructor;
        const char* student;
        bool showAll;
        const char* cls; // right-clicked; MATH is B12's, Jones's and S1's class
        int day;
        bool room_, instructor_, add;
        bool delete_; // a grey block, outside the filter, offers nothing destructive
    } cases[] = {
        {"room, all shown, other class", "B12", "", "", true, "CHEM", 4, true, false, false, false},
        {"room, all shown, its own class", "B12", "", "", true, "MATH", kMonday, false, false, false, true},
        {"room, own classes only", "B12", "", "", false, "MATH", kMonday, false, false, false, true},
        {"instructor, all shown", "", "Jones", "", true, "BIO", kMonday, false, true, false, false},
        {"instructor, own class", "", "Jones", "", true, "MATH", kMonday, false, false, false, true},
        {"student, all shown", "", "", "S1", true, "CHEM", 4, false, false, true, false},
        {"student, own class", "", "", "S1", true, "MATH", kMonday, false, false, false, true},
        {"student, own classes only", "", "", "S1", false, "MATH", kMonday, false, false, false, true},
        {"no key, all shown", "", "", "", true, "MATH", kMonday, false, false, false, false},
        {"no key", "", "", "", false, "MATH", kMonday, false, false, false, true},
    };
    // Each row rebuilds the timetable under its own filter and clicks anew, so no selection or
    // menu state carries over. With all classes shown, a key enables the one command that would
    // bring a grey block under it: the room key B12 offers CHEM, which meets in C3, for assignment
    // to the room.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setFilter(c.room, c.instructor, c.student, c.showAll);
        rightClick(c.cls, c.day);
        EXPECT_EQ(w->placement()->selectedKey(), c.cls);
        EXPECT_EQ(w->Assigntoroom1->isEnabled(), c.room_);
        EXPECT_EQ(w->Assigntoinstructor1->isEnabled(), c.instructor_);
        EXPECT_EQ(w->Addclass1->isEnabled(), c.add);
        EXPECT_EQ(w->Deleteclass1->isEnabled(), c.delete_);
    }
    // Even when called directly, a grey block is not removed.
    qvtest::PrompterScope p;
    setFilter("B12", "", "", true);
    rightClick("CHEM", 4);
    // The menu action is disabled here, so calling the handler goes past the menu and tests the
    // handler's own refusal. The one recorded box is its message.
    w->placement()->Deleteclass1Click();
    EXPECT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(field("CHEM", "Room"), "C3");
}

TEST_F(Placement, DeleteActsOnTheStudentShownAndNeverStrandsEnrollments) {
    qvtest::PrompterScope p;
    // Find Student shows S1 without a student key in the filter: the enrollment goes.
    setFilter("", "", "", false);
    // S1 appears just in the expression while the three keys stay empty, so the command has to
    // find the student from what is shown, not from StudentFilter.
    schedule().Filter = TSchedule::StudentExpression("S1");
    w->RefreshSchedule();
    rightClick("MATH", kMonday);
    // The text is a part of the question this answer is meant for; other tests script the same
    // question with a shorter piece of it.
    p->answer(BtnYes, "Are you sure you want to delete this class?");
    run(w->Deleteclass1);
    // The class row survives, because with a student shown the delete takes away that student's
    // enrollment.
    EXPECT_EQ(field("MATH", "Class"), "MATH");
    EXPECT_TRUE(dm.DB.scalar("SELECT 1 FROM StudentClasses WHERE StudentID = 'S1'").isNull());

    // Without a key filter the class goes, and with it its enrollments, once the question has
    // said how many there are.
    enroll("S1", "BIO");
    setFilter("", "", "", false);
    rightClick("BIO", kMonday);
    // S2 from the setup and S1 just now make two, although BIO has one seat. Answering No changes
    // nothing and leaves the block selected, so the second attempt needs no new right-click.
    p->answer(BtnNo, "2 students are enrolled in it");
    run(w->Deleteclass1);
    EXPECT_EQ(field("BIO", "Class"), "BIO");
    EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM StudentClasses WHERE Class = 'BIO'").toInt(), 2);
    p->answer(BtnYes, "2 students are enrolled in it");
    run(w->Deleteclass1);
    EXPECT_EQ(field("BIO", "Class"), "");
    EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM StudentClasses WHERE Class = 'BIO'").toInt(), 0);
    EXPECT_EQ(block("BIO", kMonday), -1);

    // Attendance kept for a class: it is not deleted, and the message says why.
    enroll("S2", "CHEM");
    dm.DB.exec(
        "INSERT INTO Attendance (StudentID, AttendanceDate, ClassID) VALUES ('S2', '2024-03-07', 'CHEM')");
    rightClick("CHEM", 4);
    // Counting from here shows that the refusal is exactly one box: the message comes in place of
    // the question, so no answer is scripted.
    const int before = int(p->boxes().size());
    run(w->Deleteclass1);
    ASSERT_EQ(int(p->boxes().size()), before + 1);
    EXPECT_EQ(p->boxes().last().text,
              "CHEM is not deleted: 1 students are enrolled in it, and 1 attendance and 0 "
              "grade records name it.");
    EXPECT_EQ(field("CHEM", "Class"), "CHEM");
}

TEST_F(Placement, DeleteRemovesWhatTheFilterShows) {
    qvtest::PrompterScope p;
    // What a delete removes depends on the key in the filter: with an instructor the class loses
    // its instructor, with a student the enrollment goes, and with no key the class itself goes.
    // The three parts below take these in turn.
    setFilter("", "Jones", "", false);
    rightClick("MATH", kMonday);
    p->answer(BtnNo, "Are you sure you want to delete this class?");
    run(w->Deleteclass1);
    EXPECT_EQ(field("MATH", "Instructor"), "Jones");

    p->answer(BtnYes, "Are you sure you want to delete this class?");
    run(w->Deleteclass1);
    EXPECT_EQ(field("MATH", "Instructor"), "");
    EXPECT_EQ(block("MATH", kMonday), -1) << "rebuilt: Jones teaches it no more";

    setFilter("", "", "S1", true);
    rightClick("MATH", kMonday);
    p->answer(BtnYes, "delete this class");
    run(w->Deleteclass1);
    EXPECT_TRUE(dm.DB.scalar("SELECT 1 FROM StudentClasses WHERE StudentID = 'S1'").isNull());
    EXPECT_EQ(field("MATH", "Class"), "MATH");

    setFilter("", "", "", false);
    rightClick("CHEM", 4);
    p->answer(BtnYes, "delete this class");
    run(w->Deleteclass1);
    EXPECT_EQ(field("CHEM", "Class"), "");
    EXPECT_EQ(block("CHEM", 4), -1);
}

TEST_F(Placement, AddClassRefusalsAndATentativeEnrollment) {
    qvtest::PrompterScope p;
    setFilter("", "", "S1", true);

    rightClick("BIO", kMonday);
    // No answer is scripted, because the capacity and availability refusals come before the
    // question.
    run(w->Addclass1);
    // value() gives an empty string when the box is missing, so a failure shows up as a mismatch
    // instead of an access outside the list.
    EXPECT_EQ(p->texts().value(0), "BIO is already at maximum capacity.");

    unavailable("S1", EntityStudent);
    rightClick("CHEM", 4);
    run(w->Addclass1);
    EXPECT_EQ(p->texts().value(1), "S1 is not available during CHEM.");
    dm.DB.exec("DELETE FROM Availability");

    p->answer(BtnNo, "Are you sure you want to add this class?");
    run(w->Addclass1);
    EXPECT_TRUE(dm.DB.scalar("SELECT 1 FROM StudentClasses WHERE Class = 'CHEM'").isNull());

    // An ordinary user (S1 himself) with tentative scheduling on.
    config->IsAdministrator = false;
    config->Secure = std::make_shared<TSecure>();
    config->Secure->Enabled = true;
    config->Secure->LoginID = "S1";
    config->TentativeUserScheduling = true;
    p->answer(BtnYes, "Are you sure you want to add this class?");
    run(w->Addclass1);
    // The three columns are joined into one string: student "S1", Paid 0 and Tentative 1 give
    // "S101".
    EXPECT_EQ(dm.DB.scalar("SELECT StudentID || Paid || Tentative FROM StudentClasses WHERE Class = 'CHEM'")
                  .toString(),
              "S101");
    const int chem = block("CHEM", 4);
    ASSERT_GE(chem, 0);
    EXPECT_TRUE(planner().model().item(chem).image) << "the timetable marks the tentative enrollment";
    // Two refusals, the question answered No and the question answered Yes.
    EXPECT_EQ(p->boxes().size(), 4);
}

TEST_F(Placement, AssignToRoom) {
    qvtest::PrompterScope p;
    setFilter("C3", "", "", true);
    rightClick("MATH", kMonday);
    ASSERT_TRUE(w->Assigntoroom1->isEnabled());

    p->answer(BtnNo, "Are you sure you want to assign this class to the current room?");
    run(w->Assigntoroom1);
    EXPECT_EQ(field("MATH", "Room"), "B12");

    // PHYS runs from 09:30 to 10:30 on Monday in C3 and so overlaps MATH's 09:00 to 10:00 by half
    // an hour. For a room the question comes first and the checks follow a Yes, which is why each
    // refusal below needs an answer scripted.
    addClass("PHYS", "Mo", "09:30", "10:30", "C3", "", 5);
    p->answer(BtnYes, "current room");
    run(w->Assigntoroom1);
    EXPECT_TRUE(p->saw("This room cannot be assigned to the current class due to a conflict."));
    // With PHYS gone, the next refusal can come only from the room's availability.
    dm.DB.exec("DELETE FROM Classes WHERE Class = 'PHYS'");

    unavailable("C3", EntityRoom);
    p->answer(BtnYes, "current room");
    run(w->Assigntoroom1);
    EXPECT_TRUE(p->saw("This room is not available during the class MATH."));
    EXPECT_EQ(field("MATH", "Room"), "B12");
    dm.DB.exec("DELETE FROM Availability");

    p->answer(BtnYes, "current room");
    run(w->Assigntoroom1);
    EXPECT_EQ(field("MATH", "Room"), "C3");
    const int math = block("MATH", kMonday);
    ASSERT_GE(math, 0);
    // White marks a class that belongs to the filter; MATH was outside it until its room became
    // C3.
    EXPECT_EQ(planner().model().item(math).color, QColor(Qt::white)) << "rebuilt: now the room's class";
}

TEST_F(Placement, AssignToInstructor) {
    qvtest::PrompterScope p;
    setFilter("", "Smith", "", true);
    rightClick("MATH", kMonday);

    unavailable("Smith", EntityInstructor);
    run(w->Assigntoinstructor1);
    // Comparing the whole list shows that availability is checked before the question here, unlike
    // with a room.
    EXPECT_EQ(p->texts(), QStringList{"The instructor is not available at this time."});
    dm.DB.exec("DELETE FROM Availability");

    p->answer(BtnNo, "Are you sure you want to assign this class to the current instructor?");
    run(w->Assigntoinstructor1);
    EXPECT_EQ(field("MATH", "Instructor"), "Jones");

    // GEO meets on Wednesday, while the block clicked was Monday's. The refusal shows that the
    // clash check covers the other days of the class as well as the one clicked.
    addClass("GEO", "We", "09:30", "10:30", "C3", "Smith", 5);
    p->answer(BtnYes, "current instructor");
    run(w->Assigntoinstructor1);
    EXPECT_TRUE(p->saw("The instructor is already teaching a class at this time."));
    EXPECT_EQ(field("MATH", "Instructor"), "Jones");

    // CHEM is on Thursday, when Smith teaches nothing, so neither ART nor GEO stands in the way.
    rightClick("CHEM", 4);
    p->answer(BtnYes, "current instructor");
    run(w->Assigntoinstructor1);
    EXPECT_EQ(field("CHEM", "Instructor"), "Smith");
}

TEST_F(Placement, DragsAndStretchesAreCheckedAndRefusedOnesPutBack) {
    qvtest::PrompterScope p;
    const int math = block("MATH", kMonday);
    ASSERT_GE(math, 0);
    const QRect r = planner().itemRect(math);
    const PlannerItem before = planner().model().item(math);
    // The selection serves as a probe: a rebuild would clear it, so finding it still set after a
    // refused drag shows that the block was put back without one. It also keeps the index and
    // rectangle taken above usable for the next drag.
    planner().setSelectedItem(math);
    const auto unchanged = [&](const char* what) {
        const PlannerItem now = planner().model().item(math);
        EXPECT_EQ(now.day, before.day) << what;
        EXPECT_EQ(now.begin, before.begin) << what;
        EXPECT_EQ(now.end, before.end) << what;
        EXPECT_EQ(planner().selectedItem(), math) << what << ": no rebuild (it would clear the selection)";
        EXPECT_EQ(field("MATH", "StartTime") + "-" + field("MATH", "EndTime"), "09:00:00-10:00:00") << what;
    };

    drag(r.center(), r.center() + QPoint(colWidth(), 0));
    EXPECT_EQ(p->texts().value(0), "Classes cannot be moved to different days at this time.");
    unchanged("another day");

    // Two rows down turns 09:00-10:00 into 11:00-12:00, ART's hours in B12.
    drag(r.center(), r.center() + QPoint(0, 2 * rowHeight()));
    EXPECT_EQ(p->texts().value(1), "This room already has a class at this time.");
    unchanged("onto ART's time in the same room, on another day");

    // Taking hold just inside the bottom edge moves the end and not the whole block. One and a
    // half rows further down is the middle of the 11:00 row, so the class would run on into ART's
    // hour.
    drag(QPoint(r.center().x(), r.bottom() - 1),
         QPoint(r.center().x(), r.bottom() - 1 + rowHeight() + rowHeight() / 2));
    EXPECT_EQ(p->texts().value(2), "This room already has a class at this time.");
    unchanged("stretched over ART's time");

    addClass("LAB", "Fr", "13:00", "14:00", "C3", "Jones", 5);
    // Four rows down is 13:00. LAB and BIO are then both in C3, not in MATH's room, so Jones
    // teaching LAB is the one thing in the way.
    drag(r.center(), r.center() + QPoint(0, 4 * rowHeight()));
    EXPECT_EQ(p->texts().value(3), "This instructor already has a class at this time.");
    unchanged("onto the instructor's other class");

    // Six rows down is 15:00 to 16:00, the last row, where neither B12 nor Jones has a class. The
    // count of boxes stays at four.
    drag(r.center(), r.center() + QPoint(0, 6 * rowHeight()));
    EXPECT_EQ(p->boxes().size(), 4);
    EXPECT_EQ(field("MATH", "StartTime") + "-" + field("MATH", "EndTime"), "15:00:00-16:00:00");
    const int moved = block("MATH", kMonday);
    ASSERT_GE(moved, 0);
    EXPECT_EQ(planner().model().item(moved).begin, QTime(15, 0));
    // The condition avoids asking for item -1 if Wednesday's block is missing; the null time then
    // fails the comparison.
    EXPECT_EQ(block("MATH", 3) >= 0 ? planner().model().item(block("MATH", 3)).begin : QTime(), QTime(15, 0))
        << "rebuilt: Wednesday's block moved with it";
}

TEST_F(Placement, ADragAcrossAShortRowKeepsTheClassLength) {
    // 09:00-10:00, then a quarter-hour break row, then hour rows again.
    dm.DB.exec("DELETE FROM ClassTimes WHERE StartTime >= '10:00:00'");
    dm.DB.exec("INSERT INTO ClassTimes (StartTime, EndTime, Break) VALUES ('10:00:00', '10:15:00', 1)");
    // Hour rows from 10:15-11:15 to 14:15-15:15. None of them starts or ends on a full hour, so a
    // class moved to 10:00 cannot keep its length by snapping its end to a row edge.
    for (int h = 10; h < 15; ++h)
        dm.DB.exec("INSERT INTO ClassTimes (StartTime, EndTime, Break) VALUES (?, ?, 0)",
                   {QTime(h, 15), QTime(h + 1, 15)});
    // The rows have to be read again before the blocks are placed on them.
    w->UpdateTimes();
    w->RefreshSchedule();
    qvtest::PrompterScope p;
    const int math = block("MATH", kMonday);
    ASSERT_GE(math, 0);
    const QRect r = planner().itemRect(math);
    // One row down lands on the break row: the class starts there and still lasts an hour.
    drag(r.center(), r.center() + QPoint(0, rowHeight()));
    EXPECT_TRUE(p->boxes().isEmpty()) << p->texts().join("|").toStdString();
    // The end at 11:00 falls inside the 10:15 row. It also touches ART's start in the same room,
    // and a class that ends as another begins is no clash.
    EXPECT_EQ(field("MATH", "StartTime") + "-" + field("MATH", "EndTime"), "10:00:00-11:00:00");
    // A stretch still changes the length: the end pulled up one row ends with the short row.
    const QRect moved = planner().itemRect(block("MATH", kMonday));
    // The moved block covers the break row and part of the next. One row up from its bottom edge
    // is the break row, which ends at 10:15.
    drag(QPoint(moved.center().x(), moved.bottom() - 1),
         QPoint(moved.center().x(), moved.bottom() - 1 - rowHeight()));
    EXPECT_TRUE(p->boxes().isEmpty()) << p->texts().join("|").toStdString();
    EXPECT_EQ(field("MATH", "StartTime") + "-" + field("MATH", "EndTime"), "10:00:00-10:15:00");
}

TEST_F(Placement, EditClassOpensTheDataManagerOnTheClassAndTheTimetableFollowsTheEdit) {
    rightClick("CHEM", 4);
    bool onClass = false;
    // Queued before the command runs, because the command blocks while the dialog is open. The
    // timer then fires in the dialog's own event loop, where the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [&] {
        auto* tables = qobject_cast<TfrmTables*>(QApplication::activeModalWidget());
        ASSERT_NE(tables, nullptr);
        onClass = tables->PageControl1->currentIndex() == tables->pageIndexOf("Classes") &&
                  dm.tblClasses.text("Class") == "CHEM";
        // An edit posted there, on the class it opened on.
        dm.tblClasses.edit();
        dm.tblClasses.setValue("StartTime", QTime(14, 0));
        dm.tblClasses.setValue("EndTime", QTime(15, 0));
        dm.tblClasses.post();
        // Closes the dialog so that the command can return. The edit has already been posted and
        // stays in the table.
        tables->reject();
    });
    EXPECT_TRUE(run(w->Editclass1));
    EXPECT_TRUE(onClass);
    const int chem = block("CHEM", 4);
    ASSERT_GE(chem, 0);
    // No explicit refresh was made: the posted edit gave notice of the change, and run() waited
    // for the rebuild that followed.
    EXPECT_EQ(planner().model().item(chem).begin, QTime(14, 0));
}

TEST_F(Placement, ManageAvailabilityOpensFromTheToolsMenuUnlessReadOnly) {
    QString opened;
    // As with the data manager, the timer has to be queued first. If another kind of dialog is
    // active, the title stays empty and the comparison below fails.
    QTimer::singleShot(0, [&] {
        if (auto* form = qobject_cast<TfrmManageAvailability*>(QApplication::activeModalWidget())) {
            opened = form->windowTitle();
            form->reject();
        }
    });
    EXPECT_TRUE(run(w->ManageAvailability1));
    EXPECT_EQ(opened, "Manage Availability");

    qvtest::PrompterScope p;
    config->IsAdministrator = false;
    config->UsersReadOnly = true;
    // The refusal goes to the prompter, so no dialog is expected. Should one open all the same,
    // this closes it and the test fails instead of hanging.
    QTimer::singleShot(0, [] {
        if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    run(w->ManageAvailability1);
    EXPECT_EQ(p->texts(), QStringList{"Only Administrators may manage availability."});
}

} // namespace
