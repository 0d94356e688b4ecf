/*
 * Opens the schedule filter dialog on the fixture's school data, fills it in as a user would and
 * checks the filter it leaves behind. The class, room, student and instructor boxes exclude each
 * other, the term follows a chosen class, and entering the SQL memo empties them all. OK turns the
 * input into one condition and stores the box texts beside it, while Cancel or a refused condition
 * leaves the stored filter alone. The dialog reads data, settings and filter as it opens, so tests
 * prepare these before calling open().
 */
#include "filterschool.h"
#include "ui/common/labelledlists.h"
#include "ui/scheduling/fSchedFilter.h"
#include "scriptedprompter.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;

namespace {

QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

class SchedFilter : public qvtest::FilterSchool {
protected:
    // The dialog works on the fixture's filter, so a test can read the result there after OK.
    // Waiting for the window to become active matters because focus and typed keys depend on it.
    std::unique_ptr<TfrmSchedFilter> open() {
        auto d = std::make_unique<TfrmSchedFilter>(*dm, filter());
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        return d;
    }
    static void type(QComboBox* box, const QString& text) {
        // Focus arrives as if by the Tab key, with which a line edit selects its old text, so the
        // typed text replaces it.
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box->lineEdit(), text);
    }
    // What the search drop-down offers for the typed text, as shown.
    static QStringList offered(QComboBox* box) {
        QStringList out;
        // The completion model holds just the rows that match the typed text, while the box's own
        // model keeps the full list.
        QAbstractItemModel* shown = box->completer()->completionModel();
        for (int i = 0; i < shown->rowCount(); ++i)
            out << ShownText(shown->index(i, 0));
        return out;
    }
    // Picks the first offer with the keyboard, as a user would: Down, then Enter.
    static void pickFirst(QComboBox* box) {
        // An open popup is what receives the keys, so they are sent there and not to the box. If
        // nothing is offered, the assertion leaves this helper but not the calling test.
        QWidget* popup = box->completer()->popup();
        ASSERT_TRUE(popup->isVisible()) << "nothing offered";
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    }
};

} // namespace

TEST_F(SchedFilter, OpensWithTermsListsInKeyOrderAndTheStoredFilter) {
    config->ClassTerm = "Course";
    config->RoomTerm = "Hall";
    config->StudentTerm = "Pupil";
    config->InstructorTerm = "Teacher";
    config->TermTerm = "Semester";
    filter().RoomFilter = "R1";
    filter().TermFilter = "Fall";
    filter().DateFilter = "2024-09-02";
    filter().SQLFilter = "Days = 'Mo'";
    // Type 1 restricts by date and type 0 by term. The radio buttons show the choice, and just the
    // field that belongs to it is enabled.
    filter().DateFilterType = 1;
    auto d = open();
    EXPECT_EQ(d->windowTitle(), "Schedule Filter");
    EXPECT_EQ(d->lblClass->text(), "Course:");
    EXPECT_EQ(d->lblRoom->text(), "Hall:");
    EXPECT_EQ(d->lblStudent->text(), "Pupil:");
    EXPECT_EQ(d->lblInstructor->text(), "Teacher:");
    EXPECT_EQ(d->lblTerm->text(), "Semester:");
    EXPECT_EQ(items(d->cboClass), (QStringList{"Art", "Bio", "Math", "O'Neil"}));
    EXPECT_EQ(items(d->cboRoom), (QStringList{"Lab", "R1", "R2"}));
    EXPECT_EQ(items(d->cboStudent), (QStringList{"S1", "S2", "S3"}));
    EXPECT_EQ(items(d->cboInstructor), (QStringList{"Ann", "Bob"}));
    EXPECT_EQ(items(d->cboTerm), (QStringList{"Fall", "Spring"}));
    EXPECT_EQ(d->cboRoom->currentText(), "R1");
    EXPECT_EQ(d->cboTerm->currentText(), "Fall");
    EXPECT_EQ(d->dtpDate->date(), QDate(2024, 9, 2));
    EXPECT_EQ(d->memSQL->toPlainText(), "Days = 'Mo'");
    EXPECT_TRUE(d->rbDate->isChecked());
    EXPECT_FALSE(d->cboTerm->isEnabled());
    EXPECT_TRUE(d->dtpDate->isEnabled());
    QTest::mouseClick(d->rbTerm, Qt::LeftButton);
    EXPECT_TRUE(d->cboTerm->isEnabled());
    EXPECT_FALSE(d->dtpDate->isEnabled());
}

TEST_F(SchedFilter, GroupsAreListedUnderTheirOwnLabel) {
    // With this scheduling type the student box lists groups in place of students.
    config->SchedulingType = 1;
    auto d = open();
    EXPECT_EQ(d->lblStudent->text(), "Group:");
    EXPECT_EQ(items(d->cboStudent), (QStringList{"G1", "G2"}));
}

TEST_F(SchedFilter, AMissingDateShowsToday) {
    qvtest::TempFolder dir;
    TSchedule loaded(dir.file("Quorvin.Ini"));
    // The file was never written in this new folder, so the loaded schedule has no stored date.
    loaded.Load();
    TfrmSchedFilter d(*dm, loaded);
    // Today is a fixed day in these tests; with the real clock this comparison would hold on one
    // day only.
    EXPECT_EQ(d.dtpDate->date(), QDate(2025, 3, 4));
}

TEST_F(SchedFilter, TypingAClassThenARoomLeavesOnlyTheRoom) {
    auto d = open();
    type(d->cboClass, "Ma");
    pickFirst(d->cboClass);
    EXPECT_EQ(d->cboClass->currentText(), "Math") << "completed from the list";
    EXPECT_EQ(d->cboTerm->currentText(), "Fall") << "the term follows the class";
    // S2 is typed and not picked from the list. That alone clears the class, and with it the term
    // the class had brought along.
    type(d->cboStudent, "S2");
    EXPECT_EQ(d->cboClass->currentText(), "");
    EXPECT_EQ(d->cboTerm->currentText(), "");
    type(d->cboRoom, "R1");
    EXPECT_EQ(d->cboRoom->currentText(), "R1");
    for (QComboBox* other : {d->cboClass, d->cboStudent, d->cboInstructor})
        EXPECT_EQ(other->currentText(), "") << other->objectName().toStdString();
    EXPECT_EQ(d->cboTerm->currentText(), "");

    // Choosing a class from the list does the same.
    d->cboClass->setCurrentIndex(d->cboClass->findText("Art"));
    EXPECT_EQ(d->cboRoom->currentText(), "");
    // Math gave Fall and Art gives Spring, so the term is looked up again for each chosen class.
    EXPECT_EQ(d->cboTerm->currentText(), "Spring");
}

TEST_F(SchedFilter, UnderTheDateRestrictionTheTermStays) {
    filter().TermFilter = "Spring";
    filter().DateFilterType = 1;
    auto d = open();
    // Math belongs to Fall, which would be filled in under the term restriction. Under the date
    // restriction the term is not in use, so Spring is left as it was.
    type(d->cboClass, "Math");
    EXPECT_EQ(d->cboTerm->currentText(), "Spring");
}

TEST_F(SchedFilter, EnteringTheSqlMemoEmptiesTheKeyBoxes) {
    filter().ClassFilter = "Math";
    filter().RoomFilter = "R1"; // an old filter may hold several keys
    filter().InstructorFilter = "Ann";
    filter().StudentFilter = "S1";
    filter().TermFilter = "Fall";
    auto d = open();
    EXPECT_EQ(d->cboRoom->currentText(), "R1");
    // The click gives the memo the focus, and that is enough: the boxes are emptied before any
    // text is typed.
    QTest::mouseClick(d->memSQL->viewport(), Qt::LeftButton);
    ASSERT_TRUE(d->memSQL->hasFocus());
    for (QComboBox* box : {d->cboClass, d->cboRoom, d->cboStudent, d->cboInstructor, d->cboTerm})
        EXPECT_EQ(box->currentText(), "") << box->objectName().toStdString();
}

TEST_F(SchedFilter, InvalidSqlIsRefusedAndTheDialogStaysOpen) {
    // Catches the message boxes, so that the test can read their texts and no real box waits for
    // an answer.
    qvtest::PrompterScope prompts;
    // An earlier filter is stored first, so that the checks below can tell whether a refused
    // condition overwrites it.
    filter().Filter = "Room = 'R2'";
    auto d = open();
    QTest::mouseClick(d->memSQL->viewport(), Qt::LeftButton);
    QTest::keyClicks(d->memSQL, "Room = ");
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    // The message quotes the condition without its trailing space, while the memo keeps the text
    // as typed.
    EXPECT_EQ(prompts->texts(), QStringList{"Room = is not valid SQL."});
    EXPECT_TRUE(d->isVisible());
    // This is also the value of a dialog that has not been closed, so together with isVisible() it
    // shows that OK did not accept.
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(d->memSQL->toPlainText(), "Room = ");
    EXPECT_EQ(filter().Filter, "Room = 'R2'");
    EXPECT_EQ(filter().SQLFilter, "");

    // Several statements are not one condition.
    prompts->clear();
    d->memSQL->setPlainText("1=1; DELETE FROM Classes");
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    EXPECT_EQ(prompts->texts(), QStringList{"1=1; DELETE FROM Classes is not valid SQL."});
    // All four classes are still there, so the second statement was not run while the condition
    // was being tested.
    EXPECT_EQ(dm->DB.scalar("SELECT COUNT(*) FROM Classes").toInt(), 4);
}

TEST_F(SchedFilter, ValidSqlBecomesTheFilter) {
    qvtest::PrompterScope prompts;
    auto d = open();
    QTest::mouseClick(d->memSQL->viewport(), Qt::LeftButton);
    // The space typed at the end is dropped from both stored texts.
    QTest::keyClicks(d->memSQL, "Days = 'Mo' ");
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    EXPECT_TRUE(prompts->boxes().isEmpty());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(filter().Filter, "Days = 'Mo'");
    EXPECT_EQ(filter().SQLFilter, "Days = 'Mo'");
    // The space at the end belongs to the description itself, as in "Student: S2 " for a key; it
    // is not the typed one.
    EXPECT_EQ(filter().Description(), "SQL: Days = 'Mo' ");
}

TEST_F(SchedFilter, OkStoresTheBoxesAndTheClassExpression) {
    // The date is stored although the term restriction is on, and must survive OK, so that
    // switching to the date later finds it again.
    filter().DateFilter = "2024-09-02";
    auto d = open();
    type(d->cboClass, "O'N");
    pickFirst(d->cboClass);
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The quote is doubled just in the SQL expression; ClassFilter keeps the bare key, which the
    // box needs to show it again.
    EXPECT_EQ(filter().Filter, "Class = 'O''Neil'");
    EXPECT_EQ(filter().ClassFilter, "O'Neil");
    // Nobody typed the term: it came with the class when O'Neil was picked.
    EXPECT_EQ(filter().TermFilter, "Fall");
    EXPECT_EQ(filter().RoomFilter, "");
    EXPECT_EQ(filter().DateFilter, "2024-09-02");
    EXPECT_EQ(filter().DateFilterType, 0);
    // Type 0 builds the condition from the term and leaves the stored date out. Both sides are put
    // in upper case, so the spelling of the term may differ in case.
    EXPECT_EQ(filter().TermDateCondition(), " UPPER(Term) = UPPER('Fall')");
}

TEST_F(SchedFilter, ListsShowLabelsAndStoreTheBareKey) {
    // The labels are written before open(), because the lists are filled when the dialog is built.
    dm->DB.exec("UPDATE Students SET Name = 'María García' WHERE StudentID = 'S2'");
    dm->DB.exec("UPDATE Classes SET Description = 'Algebra I' WHERE Class = 'Math'");
    dm->DB.exec("UPDATE Instructors SET Name = 'Ann Lee' WHERE InstructorID = 'Ann'");
    auto d = open();
    // findText() looks for the bare key, so finding the row at all proves that the label is not
    // part of the item's text. ShownText then gives what the user sees in that row.
    const auto shown = [](QComboBox* c, const QString& key) {
        return ShownText(c->model()->index(c->findText(key), 0));
    };
    EXPECT_EQ(shown(d->cboStudent, "S2"), "S2 — María García");
    // A class label also carries its day and times, which tells similar classes apart.
    EXPECT_EQ(shown(d->cboClass, "Math"), "Math — Algebra I, Mo 09:00–10:00");
    EXPECT_EQ(shown(d->cboRoom, "R1"), "R1 — x");
    EXPECT_EQ(shown(d->cboInstructor, "Ann"), "Ann — Ann Lee");
    EXPECT_EQ(shown(d->cboTerm, "Fall"), "Fall — x");
    EXPECT_EQ(items(d->cboStudent), (QStringList{"S1", "S2", "S3"}));
    d->cboStudent->setCurrentIndex(d->cboStudent->findText("S2"));
    EXPECT_EQ(d->cboStudent->currentText(), "S2");
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    EXPECT_EQ(filter().StudentFilter, "S2");
    EXPECT_EQ(filter().Filter, "StudentID = 'S2'");
    EXPECT_EQ(filter().Description(), "Student: S2 ");
}

// Typing searches keys and names anywhere, case and accents ignored; the box gets the bare key.
TEST_F(SchedFilter, TypingSearchesKeysAndNamesAndPicksTheBareKey) {
    dm->DB.exec("UPDATE Students SET Name = 'María García' WHERE StudentID = 'S2'");
    dm->DB.exec("UPDATE Students SET Name = 'Marco Polo' WHERE StudentID = 'S3'");
    auto d = open();
    // "garcia" is found inside the name, and "mar" finds both María and Marco because accents do
    // not count. S1 has no name here, so its offer is the key alone.
    const struct {
        const char* typed;
        QStringList offers;
    } cases[] = {
        {"garcia", {"S2 — María García"}},
        {"MARÍA", {"S2 — María García"}},
        {"mar", {"S2 — María García", "S3 — Marco Polo"}},
        {"s1", {"S1"}},
        {"nobody", {}},
    };
    for (const auto& c : cases) {
        // Emptied before each case, so that the search text does not grow from one case to the
        // next.
        d->cboStudent->lineEdit()->clear();
        type(d->cboStudent, QString::fromUtf8(c.typed));
        EXPECT_EQ(offered(d->cboStudent), c.offers) << c.typed;
    }
    d->cboStudent->lineEdit()->clear();
    // The search word is from the end of the name, yet the box must end up with the key S3 and not
    // with the name or the label.
    type(d->cboStudent, "polo");
    pickFirst(d->cboStudent);
    EXPECT_EQ(d->cboStudent->currentText(), "S3");
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    EXPECT_EQ(filter().StudentFilter, "S3");
    EXPECT_EQ(filter().Filter, "StudentID = 'S3'");
}

TEST_F(SchedFilter, AnyTextIsAcceptedAsAKey) {
    auto d = open();
    // The instructors are Ann and Bob. The list helps to search but does not limit what may be
    // entered, so the unknown key is stored too.
    type(d->cboInstructor, "Zed");
    QTest::mouseClick(d->rbDate, Qt::LeftButton);
    d->dtpDate->setDate(QDate(2025, 1, 31));
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    EXPECT_EQ(filter().Filter, "Instructor = 'Zed'");
    EXPECT_EQ(filter().DateFilterType, 1);
    // A class matches when the date lies within its run, first and last day included: 31 January
    // is compared with both ends.
    EXPECT_EQ(filter().TermDateCondition(), " StartDate <= '2025-01-31' AND EndDate >= '2025-01-31'");
}

TEST_F(SchedFilter, CancelChangesNothing) {
    filter().Filter = "Room = 'R2'";
    filter().RoomFilter = "R2";
    auto d = open();
    // Typing a class empties the room box, and the next click changes the date type. If the dialog
    // wrote to the filter before OK, one of the checks below would show it.
    type(d->cboClass, "Math");
    QTest::mouseClick(d->rbDate, Qt::LeftButton);
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(filter().Filter, "Room = 'R2'");
    EXPECT_EQ(filter().RoomFilter, "R2");
    EXPECT_EQ(filter().ClassFilter, "");
    EXPECT_EQ(filter().DateFilterType, 0);
}

TEST_F(SchedFilter, AnOrdinaryUserSeesOnlyHisOwnStudent) {
    logInAs("S2");
    auto d = open();
    EXPECT_EQ(items(d->cboStudent), QStringList{"S2"});
    // The list was built for S2, so the next login needs a new dialog.
    d.reset();

    // No student has this key. The list must then be empty and not fall back to all students.
    logInAs("nobody");
    d = open();
    EXPECT_TRUE(items(d->cboStudent).isEmpty());
    d.reset();

    config->SchedulingType = 1; // groups are never limited
    // The same login is still in force, so the full list shows that the limit applies to students
    // and not to groups.
    d = open();
    EXPECT_EQ(items(d->cboStudent), (QStringList{"G1", "G2"}));
}

TEST_F(SchedFilter, ShowScheduleFilterReportsOk) {
    // Prepared before the call, because ShowScheduleFilter does not return until its dialog is
    // closed; the callback presses the button from inside.
    whenModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmSchedFilter*>(w);
        ASSERT_TRUE(d);
        d->cboRoom->setCurrentIndex(d->cboRoom->findText("Lab"));
        d->btnOK->click();
    });
    EXPECT_TRUE(ShowScheduleFilter());
    EXPECT_EQ(filter().Filter, "Room = 'Lab'");
    // The second dialog needs a callback of its own, and Cancel must turn the result into false.
    whenModal([](QWidget* w) { qobject_cast<TfrmSchedFilter*>(w)->btnCancel->click(); });
    EXPECT_FALSE(ShowScheduleFilter());
}
