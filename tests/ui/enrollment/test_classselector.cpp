/*
 * Drives the class selector window with simulated clicks and key presses, then checks the result
 * in three places: the two class lists, the message boxes caught by the scripted prompter, and the
 * enrollment rows in the database. The fixture stores a small set of classes and students first. A
 * typical test adds its own rows or settings, opens the window, selects a student, moves entries
 * between the lists and saves. Moves stay in the window until the save, so list checks and row
 * checks prove different things. Where a command opens a modal dialog, a zero timer must be queued
 * beforehand, because the command does not return until that dialog closes.
 */
#include "core/common/progress.h"
#include "enrollfixture.h"
#include "ui/common/labelledlists.h"
#include "ui/enrollment/classlistbox.h"
#include "ui/enrollment/fClassSelector.h"
#include "ui/enrollment/fSelectSched.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/timetablebuilder.h"
#include "scriptedprompter.h"
#include "core/security/secure.h"
#include "ui/shell/fMain.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::Enrollment;

namespace {

// Gives each test a fresh data set with two classes that can be taken together, one class without
// a seat, and three students not enrolled in anything. Exact list contents in the tests depend on
// this set, so a class added here changes many expectations.
class ClassSelector : public qvtest::EnrollTest {
protected:
    void SetUp() override {
        EnrollTest::SetUp();
        addType("Math");
        addType("Art");
        // M1 and A1 name no capacity and get the default, which the label test reads back as "10
        // free". They meet on different days, so a student can hold both.
        addClass({.key = "M1", .type = "Math", .days = "Mo,We", .start = "09:00:00", .end = "10:00:00"});
        addClass({.key = "A1", .type = "Art", .days = "Tu", .start = "10:00:00", .end = "11:00:00"});
        // With capacity 0 this class is full before anyone enrolls, which makes it the standing
        // example of a class that is refused.
        addClass({.key = "Full", .type = "Art", .days = "Fr", .capacity = 0});
        for (const char* s : {"S1", "S2", "S3"})
            addStudent(s);
    }

    // Builds the window on the fixture's data module and shows it without a modal loop, so the
    // test goes on while it is open. The caller owns the window, and a local pointer closes it
    // before the fixture is torn down. Settings and rows the window should open with have to be in
    // place before this call.
    std::unique_ptr<TfrmSelectClass> open(TfrmSelectClass::Mode mode = TfrmSelectClass::Mode::Classes) {
        auto form = std::make_unique<TfrmSelectClass>(*dm, mode);
        form->show();
        return form;
    }
    // Clicks a student (with modifiers to add to the selection) and lets the queued load run.
    static void clickStudent(TfrmSelectClass& f, int row, Qt::KeyboardModifiers mods = {}) {
        QListWidget* list = f.lbStudents;
        // Item rectangles are in viewport coordinates and the viewport receives the mouse events,
        // so the click is sent there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods,
                          list->visualItemRect(list->item(row)).center());
        QApplication::processEvents();
    }
    // Replaces the selection with the given entries. It compares the item text, which is the bare
    // key and not the label on screen, and a key that is not in the list is silently ignored.
    static void select(QListWidget* list, const QStringList& entries) {
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(entries.contains(list->item(i)->text()));
    }
    static QStringList entries(TClassListBox* box) { return box->entries(); }

    // The classes the timetable shows when filtered on the student.
    QStringList timetableFor(const QString& student) {
        // Goes through the real timetable builder instead of reading the enrollment table, so it
        // shows that saved rows reach the schedule.
        TSchedule filter;
        filter.StudentFilter = student;
        filter.Filter = TSchedule::StudentExpression(student);
        // The date is a Monday, so the week built from it starts on the day M1 first meets.
        const PlannerModel model =
            BuildTimetable(dm->DB, filter, TimetableSettings{}, false, QDate(2026, 1, 5));
        QStringList keys;
        // A class that meets on several days, such as M1 on Mo and We, can give several items, so
        // each key is kept once. Background items are skipped.
        for (const PlannerItem& item : model.items())
            if (!item.background && !keys.contains(item.key)) keys << item.key;
        // Sorting makes the result independent of the order in which the builder produced the
        // items.
        keys.sort();
        return keys;
    }

    // Catches the message boxes of one test and answers them from a script. The boxes add up over
    // the whole test, so a size of 1 also proves that no earlier step raised one.
    qvtest::PrompterScope prompter;
};

} // namespace

// Follows one student from opening to saving: one class is moved by selection, the rest by the
// move-all button, and then the stored rows and the timetable are compared.
TEST_F(ClassSelector, EnrollsAStudentByMovingClassesAndSaving) {
    auto f = open();
    EXPECT_EQ(f->windowTitle(), "Class Selector");
    EXPECT_EQ(f->lblStudent->text(), "Student:");
    EXPECT_EQ(f->lblEnrolled->text(), "Enrolled Classes");
    EXPECT_EQ(f->lblAvailable->text(), "Available Classes");
    EXPECT_EQ(f->btnOK->text(), "&Save");
    EXPECT_TRUE(f->chkOverridePreReqs->isEnabled());
    // The window opens on the first student, its lists loaded.
    EXPECT_EQ(f->currentStudent(), "S1");
    // Checked before any click, because the lists must be filled by opening the window alone.
    EXPECT_EQ(entries(f->lboxAvail), (QStringList{"A1", "M1"}));

    clickStudent(*f, 0);
    EXPECT_EQ(f->currentStudent(), "S1");
    EXPECT_TRUE(entries(f->lboxEnroll).isEmpty());
    EXPECT_EQ(entries(f->lboxAvail), (QStringList{"A1", "M1"})); // "Full" has no place

    select(f->lboxAvail, {"M1"});
    QTest::mouseClick(f->btnLeft, Qt::LeftButton);
    EXPECT_EQ(entries(f->lboxEnroll), QStringList{"M1"});
    EXPECT_EQ(entries(f->lboxAvail), QStringList{"A1"});
    EXPECT_TRUE(f->changed());
    // Needs no selection: whatever is still available moves, here A1.
    QTest::mouseClick(f->btnAllLeft, Qt::LeftButton);
    // Moved entries are appended, so the list keeps the order of the moves, M1 then A1. The stored
    // rows below come back as A1, M1.
    EXPECT_EQ(entries(f->lboxEnroll), (QStringList{"M1", "A1"}));
    EXPECT_TRUE(entries(f->lboxAvail).isEmpty());

    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    // Saving ends the pending state but leaves the window open, so the same form can be examined
    // further.
    EXPECT_FALSE(f->changed());
    EXPECT_TRUE(prompter->boxes().isEmpty());
    EXPECT_EQ(rows("S1"), (QList<Enrollment>{{"A1", false, false}, {"M1", false, false}}));
    EXPECT_EQ(timetableFor("S1"), (QStringList{"A1", "M1"}));
    // S2 was never selected, so the save must not have touched that timetable.
    EXPECT_TRUE(timetableFor("S2").isEmpty());
}

// Labels are for display only. The item text stays the key, and the key is what moves between the
// lists and is stored.
TEST_F(ClassSelector, ListsShowLabelsButEnrollTheBareKey) {
    sql("UPDATE Students SET Name = 'María García' WHERE StudentID = 'S2'");
    sql("UPDATE Classes SET Description = 'Algebra I' WHERE Class = 'M1'");
    sql("UPDATE ClassTypes SET Description = 'Mathematics' WHERE ClassType = 'Math'");
    // Takes 3 of the 10 default seats, which leaves the 7 free seats expected in the label.
    fill("M1", 3);
    auto f = open();
    // Reads the text the view displays for a row, whereas item text() gives the key. The test
    // needs both to tell them apart.
    const auto shown = [](QListWidget* list, int row) { return ShownText(list->model()->index(row, 0)); };
    EXPECT_EQ(f->lbStudents->item(1)->text(), "S2");
    EXPECT_EQ(shown(f->lbStudents, 1), "S2 — María García");
    EXPECT_EQ(shown(f->lbStudents, 0), "S1") << "no name, the key alone";

    clickStudent(*f, 1);
    ASSERT_EQ(entries(f->lboxAvail), (QStringList{"A1", "M1"}));
    EXPECT_EQ(shown(f->lboxAvail, 1), "M1 — Algebra I, Mo,We 09:00–10:00, 7 free");
    EXPECT_EQ(shown(f->lboxAvail, 0), "A1 — Tu 10:00–11:00, 10 free");
    select(f->lboxAvail, {"M1"});
    QTest::mouseClick(f->btnLeft, Qt::LeftButton);
    // Still 7 free after the move, since nothing is stored before Save. The count drops to 6 only
    // afterwards.
    EXPECT_EQ(shown(f->lboxEnroll, 0), "M1 — Algebra I, Mo,We 09:00–10:00, 7 free");
    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    EXPECT_TRUE(prompter->boxes().isEmpty());
    EXPECT_EQ(rows("S2"), (QList<Enrollment>{{"M1", false, false}}));
    EXPECT_EQ(shown(f->lboxEnroll, 0), "M1 — Algebra I, Mo,We 09:00–10:00, 6 free") << "saved: one seat fewer";

    // Class-type mode labels the types.
    auto types = open(TfrmSelectClass::Mode::ClassTypes);
    ASSERT_EQ(entries(types->lboxAvail), (QStringList{"Art", "Math"}));
    EXPECT_EQ(shown(types->lboxAvail, 1), "Math — Mathematics");
}

// The student filter of the current timetable decides which student is selected at opening. A
// student who is not in the list falls back to the first one.
TEST_F(ClassSelector, OpensOnTheStudentTheTimetableShows) {
    enroll("S3", "A1");
    // The configuration's schedule is replaced for this test, so the former one is kept and put
    // back at the end. The checks in between are EXPECTs, which do not leave the test early and
    // skip that step.
    const auto kept = cfg->Schedule;
    cfg->Schedule = std::make_shared<TSchedule>();
    cfg->Schedule->StudentFilter = "S3";
    auto f = open();
    EXPECT_EQ(f->currentStudent(), "S3");
    EXPECT_EQ(f->selectedStudents(), QStringList{"S3"});
    EXPECT_EQ(entries(f->lboxEnroll), QStringList{"A1"});
    EXPECT_FALSE(f->changed());
    cfg->Schedule->StudentFilter = "gone";
    // The second window is a temporary and is destroyed at the end of this statement, while the
    // first one stays open.
    EXPECT_EQ(open()->currentStudent(), "S1");
    cfg->Schedule = kept;
}

// Covers the search boxes above both lists. Searching hides rows and does not remove them, so the
// lists keep their contents while the view narrows.
TEST_F(ClassSelector, TypeToSearchWithTheKeyboardOnly) {
    sql("UPDATE Students SET Name = 'María García' WHERE StudentID = 'S2'");
    sql("UPDATE Students SET Name = 'Tom Ng' WHERE StudentID = 'S3'");
    sql("UPDATE Classes SET Description = 'Algebra I' WHERE Class = 'M1'");
    enroll("S2", "A1");
    auto f = open();
    f->activateWindow();
    // Collects the keys of rows that are not hidden. count() and entries() would not show the
    // effect of a search, because hidden rows remain in the list.
    const auto visible = [](QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (!list->item(i)->isHidden()) out << list->item(i)->text();
        return out;
    };
    // Name or key, without case or accents.
    const struct {
        const char* typed;
        QStringList shown;
    } cases[] = {{"garcia", {"S2"}}, {"MARÍA", {"S2"}}, {"s3", {"S3"}}, {"s", {"S1", "S2", "S3"}}, {"zz", {}}};
    for (const auto& c : cases) {
        // Each text replaces the one before, and the filter starts again from the full list: after
        // "s3" leaves one row, "s" brings back all three.
        f->edtSearchStudents->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(visible(f->lbStudents), c.shown) << c.typed;
    }
    // Down picks the first shown student, Enter keeps it and never saves.
    f->edtSearchStudents->setFocus();
    // The last case, "zz", hid every student, so the box is emptied before the keyboard part types
    // into it.
    f->edtSearchStudents->clear();
    QTest::keyClicks(f->edtSearchStudents, "garc");
    QTest::keyClick(f->edtSearchStudents, Qt::Key_Down);
    QTest::keyClick(f->edtSearchStudents, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f->currentStudent(), "S2");
    EXPECT_EQ(f->selectedStudents(), QStringList{"S2"});
    // The keyboard choice must load the student's lists just as a click does: A1 is what S2 was
    // enrolled in above.
    EXPECT_EQ(entries(f->lboxEnroll), QStringList{"A1"});
    EXPECT_TRUE(f->isVisible()) << "Enter in the search box does not press Save";
    EXPECT_TRUE(prompter->boxes().isEmpty());

    // The available classes: searching hides and deselects the others; moving works as before.
    ASSERT_EQ(entries(f->lboxAvail), QStringList{"M1"});
    f->edtSearchAvail->setText("algebra");
    EXPECT_EQ(visible(f->lboxAvail), QStringList{"M1"});
    select(f->lboxAvail, {"M1"});
    f->edtSearchAvail->setText("nothing like it");
    // M1 was selected and then hidden by a search it does not match. It must lose its selection
    // too, or the move button would take a class the user cannot see.
    EXPECT_TRUE(f->lboxAvail->selectedEntries().isEmpty());
    QTest::mouseClick(f->btnLeft, Qt::LeftButton);
    EXPECT_EQ(entries(f->lboxEnroll), QStringList{"A1"}) << "a hidden class is never moved by <";
    f->edtSearchAvail->clear();
    EXPECT_EQ(visible(f->lboxAvail), QStringList{"M1"});
}

// Refused classes are shown for information only. They have to stay out of the entries, the
// selection and every move, and they become ordinary entries once the reason for refusal is gone.
TEST_F(ClassSelector, ShowRefusedClassesAddsGreyedClassesThatNothingMoves) {
    // Overlaps M1 on Monday from 09:30 to 10:00, so a student holding M1 is refused M2 although it
    // has free seats.
    addClass({.key = "M2", .type = "Math", .days = "Mo", .start = "09:30:00", .end = "10:30:00"});
    enroll("S1", "M1");
    auto f = open();
    EXPECT_FALSE(f->chkShowRefused->isChecked()) << "off by default";
    EXPECT_EQ(f->chkShowRefused->text(), "Show refused classes");
    EXPECT_EQ(f->lboxAvail->shownKeys(), QStringList{"A1"}) << "off: exactly the available classes";

    f->chkShowRefused->setChecked(true);
    ASSERT_EQ(f->lboxAvail->shownKeys(), (QStringList{"A1", "Full", "M2"}));
    // shownKeys() covers each row in the list, entries() just those that can be moved. Code that
    // moves or saves has to use the second.
    EXPECT_EQ(entries(f->lboxAvail), QStringList{"A1"}) << "refused classes are no entries";
    QListWidgetItem* full = f->lboxAvail->item(1);
    QListWidgetItem* clash = f->lboxAvail->item(2);
    // The tooltip carries the reason for the refusal: seats for a full class, the other class's
    // key for a clash.
    EXPECT_EQ(full->toolTip(), "Full: 0 of 0 seats taken");
    EXPECT_EQ(clash->toolTip(), "Clashes with M1");
    for (QListWidgetItem* item : {full, clash}) {
        EXPECT_FALSE(item->flags() & Qt::ItemIsEnabled) << "greyed";
        EXPECT_FALSE(item->flags() & (Qt::ItemIsSelectable | Qt::ItemIsDragEnabled));
    }
    EXPECT_EQ(ShownText(f->lboxAvail->model()->index(2, 0)), "M2 — Mo 09:30–10:30, 10 free") << "labelled too";

    // A click does not select a refused class; << and > leave it where it is.
    QTest::mouseClick(f->lboxAvail->viewport(), Qt::LeftButton, {}, f->lboxAvail->visualItemRect(clash).center());
    EXPECT_TRUE(f->lboxAvail->selectedEntries().isEmpty());
    QTest::mouseClick(f->btnAllLeft, Qt::LeftButton);
    // M1 was enrolled already and A1 is appended. Full and M2 are on show but are not taken along.
    EXPECT_EQ(entries(f->lboxEnroll), (QStringList{"M1", "A1"}));
    // Moving M1 out ends the clash: M2 becomes available, the list stays greyed only for "Full".
    select(f->lboxEnroll, {"M1"});
    QTest::mouseClick(f->btnRight, Qt::LeftButton);
    // Availability is judged against the enrolled list, which now holds just A1. M1 and M2 are
    // therefore both offered, although they clash with each other.
    EXPECT_EQ(entries(f->lboxAvail), (QStringList{"M1", "M2"}));
    EXPECT_EQ(f->lboxAvail->shownKeys(), (QStringList{"Full", "M1", "M2"})) << "in key order";
    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    // M1 was stored before the test began, so this save has to delete its row as well as add the
    // one for A1.
    EXPECT_EQ(rows("S1"), (QList<Enrollment>{{"A1", false, false}}));

    f->chkShowRefused->setChecked(false);
    EXPECT_EQ(f->lboxAvail->shownKeys(), (QStringList{"M1", "M2"}));

    // Class-type mode has no refused classes.
    auto types = open(TfrmSelectClass::Mode::ClassTypes);
    EXPECT_FALSE(types->chkShowRefused->isVisibleTo(types.get()));
}

// The opposite direction: classes already stored are moved out, and saving removes their rows.
TEST_F(ClassSelector, MovesToTheRight) {
    enroll("S1", "M1");
    enroll("S1", "A1");
    auto f = open();
    clickStudent(*f, 0);
    // M1 was enrolled first, yet the loaded list is in key order. Order of moves matters only for
    // entries moved since loading.
    EXPECT_EQ(entries(f->lboxEnroll), (QStringList{"A1", "M1"}));
    select(f->lboxEnroll, {"M1"});
    QTest::mouseClick(f->btnRight, Qt::LeftButton);
    EXPECT_EQ(entries(f->lboxEnroll), QStringList{"A1"});
    EXPECT_EQ(entries(f->lboxAvail), QStringList{"M1"});
    QTest::mouseClick(f->btlAllRight, Qt::LeftButton);
    EXPECT_TRUE(entries(f->lboxEnroll).isEmpty());
    EXPECT_EQ(entries(f->lboxAvail), (QStringList{"A1", "M1"}));
    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    // Saving an empty enrolled list is a valid save that deletes both rows, not a save that is
    // skipped.
    EXPECT_TRUE(rows("S1").isEmpty());
}

// Calls the drop handler directly with the source list and the target row, so no drag has to be
// simulated. Unlike the move button, which appends, a drop inserts at the row: at 0, M1 lands
// before A1.
TEST_F(ClassSelector, DropMovesTheSelectedEntries) {
    enroll("S1", "A1");
    auto f = open();
    clickStudent(*f, 0);
    select(f->lboxAvail, {"M1"});
    f->DropEntries(f->lboxAvail, 0); // dropped above A1
    EXPECT_EQ(entries(f->lboxEnroll), (QStringList{"M1", "A1"}));
    EXPECT_TRUE(entries(f->lboxAvail).isEmpty());
    EXPECT_TRUE(f->changed());
}

// Unsaved moves belong to the student they were made for, not to the one just clicked.
TEST_F(ClassSelector, ClickingAnotherStudentOffersToSaveThePendingMoves) {
    // The third argument sets the first flag of the stored row. It marks this row so that the test
    // can see whether later saves leave it as it was.
    enroll("S2", "A1", true);
    auto f = open();
    clickStudent(*f, 0);
    select(f->lboxAvail, {"M1"});
    QTest::mouseClick(f->btnLeft, Qt::LeftButton);

    // The answer must be queued before the click, because the question is raised and answered
    // while the click is being handled.
    prompter->answer(BtnYes, "Save enrollment changes?");
    clickStudent(*f, 1);
    ASSERT_EQ(prompter->boxes().size(), 1);
    EXPECT_EQ(prompter->boxes()[0].caption, "Confirmation");
    EXPECT_EQ(prompter->boxes()[0].buttons, int(BtnYesNo));
    // The moves went to S1, who was current when they were made, and S2's row kept its flag.
    EXPECT_EQ(rows("S1"), (QList<Enrollment>{{"M1", false, false}}));
    EXPECT_EQ(rows("S2"), (QList<Enrollment>{{"A1", true, false}}));
    EXPECT_EQ(entries(f->lboxEnroll), QStringList{"A1"}); // S2 loaded
    EXPECT_FALSE(f->changed());

    // No drops the moves.
    QTest::mouseClick(f->btlAllRight, Qt::LeftButton);
    prompter->answer(BtnNo, "Save enrollment changes?");
    clickStudent(*f, 2);
    // A1 had been moved out of S2's list, but after No the stored row is still there, flag
    // included.
    EXPECT_EQ(rows("S2"), (QList<Enrollment>{{"A1", true, false}}));
}

// One list, that of the student focused last, is written to every selected student. Each student's
// rows are made to match it, so what they had before does not add to it.
TEST_F(ClassSelector, SaveGivesEverySelectedStudentTheFocusedList) {
    enroll("S1", "M1");
    enroll("S3", "A1", true);
    auto f = open();
    clickStudent(*f, 0);
    clickStudent(*f, 2, Qt::ControlModifier); // S3 focused: its list is loaded
    clickStudent(*f, 1, Qt::ControlModifier);
    clickStudent(*f, 2, Qt::ControlModifier); // deselected...
    clickStudent(*f, 2, Qt::ControlModifier); // ...and selected again, focused last
    // The selection is reported in list order, whatever the order of the clicks.
    EXPECT_EQ(f->selectedStudents(), (QStringList{"S1", "S2", "S3"}));
    EXPECT_EQ(f->currentStudent(), "S3");
    EXPECT_EQ(entries(f->lboxEnroll), QStringList{"A1"});
    select(f->lboxAvail, {"M1"});
    QTest::mouseClick(f->btnLeft, Qt::LeftButton);
    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    EXPECT_TRUE(prompter->boxes().isEmpty());
    EXPECT_EQ(rows("S1"), (QList<Enrollment>{{"A1", false, false}, {"M1", false, false}}));
    EXPECT_EQ(rows("S2"), (QList<Enrollment>{{"A1", false, false}, {"M1", false, false}}));
    // S3 already had A1, so that row is kept with its flag. The flag belongs to the enrollment and
    // is not copied to S1 and S2, who get plain rows.
    EXPECT_EQ(rows("S3"), (QList<Enrollment>{{"A1", true, false}, {"M1", false, false}}));
}

// A save that is refused must store nothing, so the user can correct the list and try again.
TEST_F(ClassSelector, WarningKeepsTheMovesPending) {
    enroll("S1", "Full");
    auto f = open();
    clickStudent(*f, 1);            // S2
    f->lboxEnroll->addItem("Full"); // as if it were still offered
    select(f->lboxAvail, {"M1"});
    QTest::mouseClick(f->btnLeft, Qt::LeftButton);
    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    EXPECT_EQ(prompter->texts(), QStringList{"Full is already at maximum capacity."});
    EXPECT_TRUE(f->changed());
    // M1 alone could have been stored, but one refused class stops the whole save.
    EXPECT_TRUE(rows("S2").isEmpty());
}

TEST_F(ClassSelector, DoubleClickShowsTheClass) {
    auto f = open();
    clickStudent(*f, 0);
    QListWidget* list = f->lboxAvail;
    // The available classes are in key order, so row 1 is M1 and row 0 is A1.
    const QPoint at = list->visualItemRect(list->item(1)).center(); // M1
    // A real double click begins with a single click, so one is sent first at the same point.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(prompter->boxes().size(), 1);
    EXPECT_EQ(prompter->boxes()[0].caption, "Information");
    // Compares only the start of the text, so later lines may change. The room is empty because
    // the fixture gives M1 none.
    EXPECT_TRUE(prompter->boxes()[0].text.startsWith("Class: M1 \r\nRoom: \r\nStart time: 09:00"));
}

// An ordinary user gets a list with just his own login, and cannot override prerequisites. With
// read-only users the window is refused altogether.
TEST_F(ClassSelector, OrdinaryUserSeesOnlyHimself) {
    cfg->Secure = std::make_shared<TSecure>();
    cfg->Secure->Enabled = true;
    cfg->Secure->LoginID = "S2";
    ordinaryUser(true);
    auto f = open();
    ASSERT_EQ(f->lbStudents->count(), 1);
    EXPECT_EQ(f->lbStudents->item(0)->text(), "S2");
    EXPECT_FALSE(f->chkOverridePreReqs->isEnabled());
    clickStudent(*f, 0);
    QTest::mouseClick(f->btnAllLeft, Qt::LeftButton);
    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    // The second flag is true on rows saved by an ordinary user. In the tests that save as an
    // administrator it is false.
    EXPECT_EQ(rows("S2"), (QList<Enrollment>{{"A1", false, true}, {"M1", false, true}}));

    cfg->UsersReadOnly = true;
    // The refusal comes as a warning and a false result. The single box counted next also shows
    // that the save above raised none.
    EXPECT_FALSE(ShowClassSelector(nullptr));
    ASSERT_EQ(prompter->boxes().size(), 1);
    EXPECT_EQ(prompter->boxes()[0].caption, "Warning");
    EXPECT_EQ(prompter->boxes()[0].text, "Only Administrators may edit class enrollment.");
}

// Scheduling type 1 puts groups in place of students, and the configured class term is used in its
// plural in the captions.
TEST_F(ClassSelector, GroupsInGroupMode) {
    addGroup("G2");
    addGroup("G1");
    cfg->SchedulingType = 1;
    cfg->ClassTerm = "Course";
    auto f = open();
    EXPECT_EQ(f->lblStudent->text(), "Group:");
    EXPECT_EQ(f->lblEnrolled->text(), "Assigned Courses");
    EXPECT_EQ(f->lblAvailable->text(), "Available Courses");
    // The fixture's three students are left out. G2 was added first, so finding G1 in row 0 shows
    // the list is sorted.
    ASSERT_EQ(f->lbStudents->count(), 2);
    EXPECT_EQ(f->lbStudents->item(0)->text(), "G1");
}

TEST_F(ClassSelector, ClassTypeModeWithoutSchedules) {
    // S1's class at Monday nine leaves Math without a class he could take.
    addType("Other");
    addClass({.key = "X1", .type = "Other", .days = "Mo", .start = "09:00:00", .end = "10:00:00"});
    enroll("S1", "X1");
    auto f = open(TfrmSelectClass::Mode::ClassTypes);
    EXPECT_EQ(f->lblEnrolled->text(), "Desired Class Types");
    EXPECT_EQ(f->lblAvailable->text(), "Available Class Types");
    EXPECT_EQ(f->btnOK->text(), "OK");
    clickStudent(*f, 0);
    // Math is offered although its one class clashes with X1. Types are not checked against the
    // timetable until OK. Other, the type of S1's own class X1, is not offered.
    EXPECT_EQ(entries(f->lboxAvail), (QStringList{"Art", "Math"}));
    select(f->lboxAvail, {"Math"});
    QTest::mouseClick(f->btnLeft, Qt::LeftButton);
    EXPECT_EQ(entries(f->lboxAvail), QStringList{"Art"});

    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    EXPECT_EQ(f->ProgressBar1->value(), 0);
    EXPECT_EQ(prompter->texts(), QStringList{"A schedule with these Classes is not available."});
    // The wish stays in the list after the failed search, yet the form does not count as changed.
    EXPECT_EQ(entries(f->lboxEnroll), QStringList{"Math"});
    EXPECT_FALSE(f->changed());
    QFile log(cfg->DataPath + "qvErrors.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Comparing the complete file proves that this was the one line logged, not just that it is
    // among others.
    EXPECT_EQ(log.readAll(), "Class type: Math has no corresponding classes.\n");
}

// In this mode the user picks types, the search offers combinations of classes, and the chosen one
// is given to all selected students who can take it. Later parts cover Cancel and OK without a
// choice.
TEST_F(ClassSelector, ClassTypeModeEnrollsTheSelectedStudentsInTheChosenSchedule) {
    addClass({.key = "A2", .type = "Art", .days = "Th", .start = "10:00:00", .end = "11:00:00"});
    addType("Other");
    addClass({.key = "X1", .type = "Other", .days = "Mo", .start = "09:30:00", .end = "10:30:00"});
    enroll("S3", "X1"); // clashes with M1
    auto f = open(TfrmSelectClass::Mode::ClassTypes);
    // S2 and S3 selected, S1 focused: the search is S1's.
    clickStudent(*f, 1);
    clickStudent(*f, 2, Qt::ControlModifier);
    clickStudent(*f, 0, Qt::ControlModifier);
    // The focused student decides the search. S1 has no classes yet, so M1 is allowed; a search
    // for S3 would have to rule it out because of X1.
    ASSERT_EQ(f->currentStudent(), "S1");
    ASSERT_EQ(f->selectedStudents(), (QStringList{"S1", "S2", "S3"}));
    select(f->lboxAvail, {"Math", "Art"});
    QTest::mouseClick(f->btnLeft, Qt::LeftButton);
    ASSERT_EQ(entries(f->lboxEnroll), (QStringList{"Art", "Math"}));

    QStringList shown;
    QString previewHint;
    bool previewEnabled = true;
    // Runs inside the dialog's own event loop, which starts during the click on OK below. The
    // findings are stored in locals and checked after the dialog has closed.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmSelectSched*>(QApplication::activeModalWidget());
        // Without the dialog nothing is collected, and the comparison of the shown lines fails
        // afterwards.
        if (!d) return;
        EXPECT_EQ(d->windowTitle(), "Select Schedule");
        for (int i = 0; i < d->ListBox1->count(); ++i)
            shown << d->ListBox1->item(i)->text();
        // line() separates the keys with tabs, while the list displays the same schedule with
        // commas.
        EXPECT_EQ(d->line(1), "A2\tM1");
        EXPECT_EQ(d->btnPreview->text(), "Pre&view");
        previewHint = d->btnPreview->toolTip();
        previewEnabled = d->btnPreview->isEnabled();
        EXPECT_EQ(d->btnOK->text(), "&OK");
        EXPECT_EQ(d->btnOK->toolTip(), "Assign the selected schedule");
        EXPECT_TRUE(d->btnOK->isDefault());
        d->ListBox1->setCurrentRow(1);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    // Math has M1, Art has A1 or A2, which makes 1 x 2 = 2 schedules. Row 1 was chosen, so A2 and
    // M1 are stored.
    EXPECT_EQ(shown, (QStringList{"A1, M1", "A2, M1"}));
    EXPECT_EQ(previewHint, "Print Preview");
    EXPECT_TRUE(previewEnabled) << "the schedule is previewed through the report engine";
    EXPECT_EQ(rows("S1"), (QList<Enrollment>{{"A2", false, false}, {"M1", false, false}}));
    EXPECT_EQ(rows("S2"), (QList<Enrollment>{{"A2", false, false}, {"M1", false, false}}));
    // X1 on Monday from 09:30 overlaps M1 until 10:00. S3 is skipped as a whole and does not get
    // A2 either, while S1 and S2 are still enrolled.
    EXPECT_EQ(rows("S3"), (QList<Enrollment>{{"X1", false, false}}));
    EXPECT_EQ(prompter->texts(),
              QStringList{"These students were not enrolled:\nS3: M1 conflicts with one of the student's classes."});
    // After a schedule has been assigned both lists are emptied, so a student has to be clicked
    // before the next wish.
    EXPECT_EQ(f->lboxEnroll->count(), 0);
    EXPECT_EQ(f->lboxAvail->count(), 0);
    EXPECT_EQ(timetableFor("S1"), (QStringList{"A2", "M1"}));

    // Cancel in "Select Schedule" enrolls nobody and keeps the wish.
    clickStudent(*f, 2);
    select(f->lboxAvail, {"Art"});
    QTest::mouseClick(f->btnLeft, Qt::LeftButton);
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<TfrmSelectSched*>(QApplication::activeModalWidget()))
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    EXPECT_EQ(entries(f->lboxEnroll), QStringList{"Art"});
    EXPECT_EQ(rows("S3").size(), 1);

    // OK without a chosen line closes the dialog and enrolls nobody.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<TfrmSelectSched*>(QApplication::activeModalWidget())) {
            d->ListBox1->clearSelection();
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }
    });
    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    // The lists are emptied as after a real assignment, so the row count that follows is what
    // shows nobody was enrolled.
    EXPECT_EQ(f->lboxEnroll->count(), 0);
    EXPECT_EQ(rows("S3").size(), 1);
}

// Checks that the main window's commands open the selector in the right mode. The timer looks at
// the modal window and rejects it, because runCommand() would otherwise wait for the user.
TEST_F(ClassSelector, MainWindowCommand) {
    TfrmMain w;
    ASSERT_TRUE(w.AddClasses1->isEnabled());
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* f = qobject_cast<TfrmSelectClass*>(QApplication::activeModalWidget())) {
            opened = f->mode() == TfrmSelectClass::Mode::Classes;
            f->reject();
        }
    });
    EXPECT_TRUE(w.runCommand(w.AddClasses1));
    EXPECT_TRUE(opened);

    // "Auto &Schedule Students" and its toolbar button open the class-type mode.
    for (QAction* command : {w.AutoSchedule1, w.btnAutoSchedule}) {
        // Reset for each command, so that a success of the menu entry cannot stand in for the
        // toolbar button.
        opened = false;
        QTimer::singleShot(0, [&] {
            if (auto* f = qobject_cast<TfrmSelectClass*>(QApplication::activeModalWidget())) {
                opened = f->mode() == TfrmSelectClass::Mode::ClassTypes;
                f->reject();
            }
        });
        EXPECT_TRUE(w.runCommand(command));
        EXPECT_TRUE(opened);
    }

    cfg->IsAdministrator = false;
    cfg->UsersReadOnly = true;
    // runCommand() returns true here too, although the user just gets the warning. Its result does
    // not tell whether the window opened.
    EXPECT_TRUE(w.runCommand(w.btnAddClass));
    EXPECT_EQ(prompter->texts(), QStringList{"Only Administrators may edit class enrollment."});
}
