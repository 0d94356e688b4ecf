// The Data Manager driven as a person would: the list, the pages, the navigator, the grid and the
// form controls, on a real data folder.
#include "configscope.h"
#include "core/datamanager/secretfields.h"
#include "core/security/passwords.h"
#include "core/security/securitytable.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/scheduling/classclash.h"
#include "scriptedprompter.h"
#include "ui/common/help.h"
#include "ui/datamanager/fTables.h"
#include "ui/datamanager/formpage.h"
#include "ui/dbkit/DBDateTimePicker.h"
#include "ui/dbkit/datasource.h"
#include "ui/dbkit/dbcontrols.h"
#include "ui/dbkit/dbnavigator.h"
#include "ui/dbkit/radiogroup.h"
#include "ui/dbkit/tablegrid.h"
#include "ui/dbkit/tablegridmodel.h"
#include "ui/scheduling/fDaySelect.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Fixture for driving the Data Manager window on a blank data folder of its own. Tests seed rows
// with plain SQL, open a TfrmTables on dm, work its controls, and then check two things
// separately: the state of the dm table and what the database holds. The difference matters,
// because a typed value passes from the control to the record and reaches the database only on
// Post.
class DataManager : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist before dm connects to it, and both calls must be given the same
        // path.
        CreateBlankDataFolder(config->DataPath);
        dm.connectTo(config->DataPath);
    }

    // Every class made here meets on Monday from 09:00 to 10:00, so two of them given the same
    // room clash. With no description passed, a null string is bound and the column is NULL, which
    // the closing test relies on when it checks "Description IS NULL".
    void addClass(const QString& cls, const QString& room = "R1", const QString& description = {}) {
        dm.DB.exec(
            "INSERT INTO Classes (Class, Room, Description, Capacity, StartTime, EndTime, Days, Required) "
            "VALUES (?, ?, ?, 20, '09:00:00', '10:00:00', 'Mo', 1)",
            {cls, room, description});
    }
    // Writes the link row directly, without looking for the student or the class, so a test can
    // set up an enrolment whose other side does not exist.
    void enrol(const QString& student, const QString& cls) {
        dm.DB.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES (?, ?)", {student, cls});
    }
    // Reads the first value of the result as an integer, so it serves for a plain column such as
    // Capacity as well as for COUNT(*).
    qint64 count(const QString& sql, const QVariantList& binds = {}) {
        return dm.DB.scalar(sql, binds).toLongLong();
    }
    // Types into a line edit and leaves it, as Tab would.
    static void type(QLineEdit* e, const QString& text) {
        // Selecting the whole text first makes the typed keys replace the old value instead of
        // adding to it.
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        // The focus-out event is sent by hand because some tests never show the window, and there
        // the control would not get or lose real focus. Leaving the control is what makes it hand
        // its text to the record.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(e, &out);
        QApplication::processEvents();
    }
    static void showPage(TfrmTables& w, const QString& table) {
        w.PageControl1->setCurrentIndex(w.pageIndexOf(table));
    }
    // Gives null for a field whose control is of another class, such as a check box, lookup or
    // date picker, so use it only for fields edited in a TDBEdit.
    static TDBEdit* edit(TfrmTables& w, const QString& table, const QString& field) {
        return qobject_cast<TDBEdit*>(w.formPage(table)->control(field));
    }
    // Edits a grid cell through its editor and presses Enter.
    static void editCell(TDBGrid* grid, int row, int column, const QString& text) {
        // The row is a position in the grid's present order, so it changes meaning when the sort
        // order or a key changes.
        const QModelIndex idx = grid->model()->index(row, column);
        grid->setCurrentIndex(idx);
        grid->edit(idx);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(idx));
        // A failed assertion here returns from this helper only; the calling test carries on with
        // its next line.
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        // Enter puts the cell's text in the record but does not post it. The table stays in Edit
        // until the caller presses Post or Cancel.
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the view commits an editor's text after the key
    }

    // Declared before dm so that it is constructed first and destroyed last; dm is connected to
    // the folder this configuration names.
    qvtest::ConfigScope config;
    TDM dm;
};

// The window starts from the entry and page held in the configuration and writes back the ones in
// use when it closes: here entry 12 becomes 14 and page 0 becomes 4. The inner block destroys the
// first window before the configuration is read.
TEST_F(DataManager, OpensOnTheRememberedEntryAndPageAndRemembersTheNewOnes) {
    config->LastTable = 12; // Rooms
    config->LastTableTab = 0;
    dm.DB.exec("INSERT INTO Rooms (RoomID, Description) VALUES ('R1', 'Lab')");
    {
        TfrmTables w(dm);
        EXPECT_EQ(w.windowTitle(), "Data Manager");
        // The entries are numbered 0 to 23, and the tests choose them by that number: 4 is
        // Classes, 12 Rooms, 13 Security, 14 Students and 23 the SQL file.
        EXPECT_EQ(w.RadioGroup1->count(), 24);
        EXPECT_EQ(w.RadioGroup1->itemText(5), "Schedule Times");
        EXPECT_EQ(w.RadioGroup1->itemText(23), "SQL File");
        EXPECT_EQ(w.RadioGroup1->itemIndex(), 12);
        EXPECT_EQ(w.DBGrid1->gridModel()->table(), &dm.tblRooms);
        EXPECT_EQ(w.DBGrid1->gridModel()->rowCount(), 1);
        // The navigator has no fixed table. On page 0 it works on the grid's source, and on a form
        // page it changes to that page's own source, as checked below.
        EXPECT_EQ(w.DBNavigator1->dataSource(), w.detailSource());
        EXPECT_EQ(w.PageControl1->count(), 21);

        w.RadioGroup1->setItemIndex(14); // Students
        EXPECT_EQ(w.DBGrid1->gridModel()->table(), &dm.tblStudents);
        showPage(w, "Classes");
        EXPECT_EQ(w.PageControl1->tabText(w.PageControl1->currentIndex()), "Classes");
        EXPECT_EQ(w.DBNavigator1->dataSource(), w.formPage("Classes")->dataSource());
        // Showing a form page opens its own table and also the tables its lookups read; nothing in
        // this test opened Instructors.
        EXPECT_TRUE(dm.tblClasses.active());
        EXPECT_TRUE(dm.tblInstructors.active()); // a lookup of the page
        w.reject();
    }
    EXPECT_EQ(config->LastTable, 14);
    EXPECT_EQ(config->LastTableTab, 4);

    config->LastTable = 23; // never opens on a SQL file prompt
    TfrmTables again(dm);
    // Entry 23 falls back to entry 0, while the remembered page is still honoured.
    EXPECT_EQ(again.RadioGroup1->itemIndex(), 0);
    EXPECT_EQ(again.PageControl1->currentIndex(), 4);
}

// An ordinary entry leaves the tool commands on. The SQL file entry turns off those that need a
// table to write to, such as inserting a record or deleting all of them.
TEST_F(DataManager, EveryToolCommandIsPresentAndEnabled) {
    TfrmTables w(dm);
    for (QAction* a :
         {w.Exporttocsv1, w.NewSQLFile1, w.EditSQLFile1, w.OpenSQLFile1, w.ExecuteSQLFile1, w.ReindexTable1,
          w.Find1, w.Replace1, w.Copy1, w.Paste1, w.Cut1, w.DeleteSelectedRecords1, w.DeleteAllRecords1,
          w.BackupData1, w.RestoreData1, w.ExploreBackupFolder1, w.ImportCSVFile1, w.EmailDataBackup1})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(w.InsertRecord1->isEnabled());
    EXPECT_EQ(w.InsertRecord1->shortcut(), QKeySequence("Ctrl+I"));
    EXPECT_EQ(w.DBNavigator1->button(TDBNavigator::nbPost)->toolTip(), "Post edit");
    // The SQL file entry asks for a file; none is chosen here.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    // This call does not return until the file dialog closes, so the callback that dismisses it
    // has to be queued first. The zero timer then fires inside the dialog's own event loop.
    w.RadioGroup1->setItemIndex(23);
    EXPECT_FALSE(w.InsertRecord1->isEnabled());
    EXPECT_FALSE(w.DeleteAllRecords1->isEnabled());
    // A command can be switched by itself, whatever entry is chosen; entry 23 is still the current
    // one here.
    w.setToolAvailable(w.ImportCSVFile1, true);
    EXPECT_TRUE(w.ImportCSVFile1->isEnabled());
}

// The configured terms replace the words in list entries, page tabs and field labels, with an "s"
// added for the plural. They are set before the window is built, since the captions are checked
// straight after construction.
TEST_F(DataManager, RenamedTermsGiveCaptionsAndLabels) {
    config->ClassTerm = "Course";
    config->StudentTerm = "Pupil";
    config->TermTerm = "Semester";
    TfrmTables w(dm);
    EXPECT_EQ(w.RadioGroup1->itemText(4), "Courses");
    EXPECT_EQ(w.RadioGroup1->itemText(6), "Course Types");
    EXPECT_EQ(w.RadioGroup1->itemText(15), "Pupil Courses");
    EXPECT_EQ(w.RadioGroup1->itemText(18), "Pupil Pre-reqs");
    EXPECT_EQ(w.RadioGroup1->itemText(19), "Semesters");
    // Not every caption follows the terms: the list entry reads "Semesters", yet the tab of the
    // same table stays "Terms", while the Students tab does change.
    EXPECT_EQ(w.PageControl1->tabText(w.pageIndexOf("Terms")), "Terms");
    EXPECT_EQ(w.PageControl1->tabText(w.pageIndexOf("Students")), "Pupils");
    auto* page = w.formPage("Classes");
    // Finds a field's label through the buddy link to its control, so the check does not depend on
    // layout or object names. A field without a label gives an empty string, which fails the
    // comparison.
    auto label = [&](TFormPage* p, const char* field) {
        for (QLabel* lab : p->findChildren<QLabel*>())
            if (lab->buddy() == p->control(field)) return lab->text();
        return QString();
    };
    EXPECT_EQ(label(page, "Class"), "Course:");
    EXPECT_EQ(label(page, "Term"), "Semester:");
    EXPECT_EQ(label(page, "ClassType"), "Course Type");
    EXPECT_EQ(label(w.formPage("Transcripts"), "StudentID"), "Pupil ID:");
    // Only the term itself is replaced. Each page keeps its own wording, capitals and colon, so
    // this label differs from "Course Type" on the Classes page.
    EXPECT_EQ(label(w.formPage("Transcripts"), "ClassType"), "Course type:");
}

// A whole insert by form: Insert opens a new row, each control writes its field as it is left, the
// picker fills Days, and Post stores the row. The apostrophe in the class name checks that a quote
// in a key gets through intact.
TEST_F(DataManager, InsertsAClassThroughItsFormPageWithTheDayPicker) {
    qvtest::PrompterScope p;
    TfrmTables w(dm);
    w.show();
    showPage(w, "Classes");
    w.DBNavigator1->btnClick(TDBNavigator::nbInsert);
    EXPECT_EQ(dm.tblClasses.state(), TTable::State::Insert);
    type(edit(w, "Classes", "Class"), "O'Brien 1");
    type(edit(w, "Classes", "Capacity"), "25");
    type(edit(w, "Classes", "StartTime"), "09:00:00");
    type(edit(w, "Classes", "EndTime"), "10:30:00");
    EXPECT_TRUE(
        qobject_cast<TDBCheckBox*>(w.formPage("Classes")->control("Required"))->isChecked()); // default

    QStringList preselected;
    // Queued before the Days button is clicked, because the click blocks while the modal picker is
    // open. The callback runs inside the picker's event loop and ends it by pressing OK.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<TfrmDaySelect*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        for (int i = 0; i < picker->lboxDays->count(); ++i) {
            QListWidgetItem* item = picker->lboxDays->item(i);
            // Read before this item is selected by the next line, so only days that were already
            // marked when the picker opened are collected.
            if (item->isSelected()) preselected << item->text();
            if (item->text() == "Fr" || item->text() == "Mo" || item->text() == "We") item->setSelected(true);
        }
        picker->btnOK->click();
    });
    w.formPage("Classes")->fieldButton("Days")->click();
    // A new row has no days yet, so the picker must open with nothing marked.
    EXPECT_TRUE(preselected.isEmpty());
    // The days are joined with commas in week order, although the condition above names Friday
    // first.
    EXPECT_EQ(edit(w, "Classes", "Days")->text(), "Mo,We,Fr");

    w.DBNavigator1->btnClick(TDBNavigator::nbPost);
    // On failure the message lists the text of each box that came up, which shows why the post was
    // refused.
    EXPECT_TRUE(p->boxes().isEmpty()) << p->texts().join("|").toStdString();
    EXPECT_EQ(
        count(
            "SELECT COUNT(*) FROM Classes WHERE Class = 'O''Brien 1' AND Days = 'Mo,We,Fr' AND Capacity = 25 "
            "AND EndTime = '10:30:00'"),
        1);
    EXPECT_EQ(dm.tblClasses.state(), TTable::State::Browse);
}

// A refused post must cost the user nothing: the table stays in Insert, the typed text remains,
// Post can still be pressed and no partial row is stored. Filling in the rest then posts the same
// row.
TEST_F(DataManager, ARequiredFieldLeftEmptyIsRefusedAndTheRowStaysInEdit) {
    qvtest::PrompterScope p;
    TfrmTables w(dm);
    showPage(w, "Classes");
    w.DBNavigator1->btnClick(TDBNavigator::nbInsert);
    type(edit(w, "Classes", "Class"), "C1");
    type(edit(w, "Classes", "StartTime"), "09:00:00");
    w.DBNavigator1->btnClick(TDBNavigator::nbPost);
    // One box naming Capacity is expected, although EndTime and Days are still empty too.
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_TRUE(p->boxes()[0].text.contains("'Capacity'")) << p->boxes()[0].text.toStdString();
    EXPECT_EQ(dm.tblClasses.state(), TTable::State::Insert);
    EXPECT_EQ(edit(w, "Classes", "Class")->text(), "C1"); // nothing typed is lost
    EXPECT_TRUE(w.DBNavigator1->button(TDBNavigator::nbPost)->isEnabled());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Classes"), 0);

    // Completed, it posts.
    type(edit(w, "Classes", "Capacity"), "10");
    type(edit(w, "Classes", "EndTime"), "10:00:00");
    type(edit(w, "Classes", "Days"), "Tu");
    w.DBNavigator1->btnClick(TDBNavigator::nbPost);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Classes WHERE Class = 'C1'"), 1);
}

// Text that cannot be converted is refused when the control is left, not at Post, and it is kept
// on show rather than replaced by the old value. The same is then tried in a grid cell.
TEST_F(DataManager, AValueThatDoesNotFitIsRefusedAndKeptForCorrection) {
    addClass("C1");
    qvtest::PrompterScope p;
    TfrmTables w(dm);
    w.show();
    w.positionOn("Classes", "C1");
    type(edit(w, "Classes", "Capacity"), "twenty");
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_TRUE(p->boxes()[0].text.contains("Capacity")) << p->boxes()[0].text.toStdString();
    EXPECT_EQ(edit(w, "Classes", "Capacity")->text(), "twenty");
    // Clearing the recorded boxes lets the next check count only those raised by the next step.
    p->clear();
    // Another page is not shown over it: the value is refused again and stays for correction
    // until the user corrects it or cancels the edit.
    const int classesPage = w.PageControl1->currentIndex();
    w.PageControl1->setCurrentIndex(0);
    // The page change is undone, so the index is back at the Classes page once the call returns.
    EXPECT_EQ(w.PageControl1->currentIndex(), classesPage);
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_TRUE(p->boxes()[0].text.contains("Capacity")) << p->boxes()[0].text.toStdString();
    EXPECT_EQ(edit(w, "Classes", "Capacity")->text(), "twenty");
    w.DBNavigator1->btnClick(TDBNavigator::nbCancel);
    // Cancel is the way out without correcting the value: the control shows the record again, with
    // the 20 that addClass stored.
    EXPECT_EQ(edit(w, "Classes", "Capacity")->text(), "20");
    p->clear();

    // The same in the grid.
    w.PageControl1->setCurrentIndex(0);
    w.RadioGroup1->setItemIndex(4);
    TDBGrid* grid = w.DBGrid1;
    const int capacity = grid->gridModel()->columnOfField("Capacity");
    editCell(grid, 0, capacity, "12x");
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_TRUE(p->boxes()[0].text.contains("Capacity")) << p->boxes()[0].text.toStdString();
    // This reads the column's value, not a number of rows: "12x" must not be stored, even in part
    // as 12.
    EXPECT_EQ(count("SELECT Capacity FROM Classes WHERE Class = 'C1'"), 20);
}

// One keystroke into an existing record offers Post, and a click on it saves the record, from a
// form control as from a grid cell whose editor is still open.
TEST_F(DataManager, PostIsOfferedFromTheFirstKeystrokeAndAClickSaves) {
    struct Case {
        const char* name;
        bool grid;
    };
    for (const Case c : {Case{"form control", false}, Case{"grid cell", true}}) {
        SCOPED_TRACE(c.name);
        // Both rounds share one dm and one data folder, so the class is put back with an empty
        // description each time.
        dm.DB.exec("DELETE FROM Classes");
        addClass("C1");
        qvtest::PrompterScope p;
        TfrmTables w(dm);
        w.show();
        QToolButton* post = w.DBNavigator1->button(TDBNavigator::nbPost);
        if (c.grid) {
            w.PageControl1->setCurrentIndex(0);
            w.RadioGroup1->setItemIndex(4);
            TDBGrid* grid = w.DBGrid1;
            grid->setFocus();
            // The current cell is set but no editor is open yet. Moving to a cell is not a change,
            // so Post must still be off.
            grid->setCurrentIndex(grid->model()->index(0, grid->gridModel()->columnOfField("Description")));
            EXPECT_FALSE(post->isEnabled());
            QTest::keyClick(grid, Qt::Key_Q); // opens the cell editor with the key typed
            ASSERT_NE(qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex())), nullptr);
        } else {
            w.positionOn("Classes", "C1");
            EXPECT_FALSE(post->isEnabled());
            TDBEdit* e = edit(w, "Classes", "Description");
            e->setFocus();
            QTest::keyClick(e, Qt::Key_Q); // still in the control: nothing written yet
        }
        // The table enters Edit on the first key, before the typed text has been written to the
        // field. That is what allows Post to be offered while the control or cell editor still
        // holds the value.
        EXPECT_EQ(dm.tblClasses.state(), TTable::State::Edit);
        EXPECT_TRUE(post->isEnabled());
        EXPECT_TRUE(w.DBNavigator1->button(TDBNavigator::nbCancel)->isEnabled());
        // A real mouse click instead of btnClick, so the button itself has to be enabled and the
        // pending text has to be taken in before the record is posted.
        QTest::mouseClick(post, Qt::LeftButton);
        EXPECT_EQ(dm.DB.scalar("SELECT Description FROM Classes WHERE Class = 'C1'").toString(), "q");
        // The save returns the table to Browse, and that in turn switches Post off again.
        EXPECT_EQ(dm.tblClasses.state(), TTable::State::Browse);
        EXPECT_FALSE(post->isEnabled());
        EXPECT_TRUE(p->boxes().isEmpty()) << p->texts().join("|").toStdString();
    }
}

// Esc in a cell editor that changed nothing leaves the record as it was, with nothing to post.
TEST_F(DataManager, EscInAnUnchangedCellEditorEndsTheEdit) {
    // The key press starts an edit by opening the cell editor with "q" in it. Setting the text
    // back to the stored "Lab" leaves nothing changed, so Esc has to end the record's edit as well
    // as close the editor.
    addClass("C1", "R1", "Lab");
    TfrmTables w(dm);
    w.show();
    w.RadioGroup1->setItemIndex(4);
    TDBGrid* grid = w.DBGrid1;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, grid->gridModel()->columnOfField("Description")));
    QTest::keyClick(grid, Qt::Key_Q);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText("Lab");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(dm.tblClasses.state(), TTable::State::Browse);
    EXPECT_FALSE(w.DBNavigator1->button(TDBNavigator::nbPost)->isEnabled());
}

// Closing the window with a change not yet posted asks whether to save it.
TEST_F(DataManager, ClosingWithAPendingChangeAsksToSaveIt) {
    const QString question = "Save the changes to the current record?";
    struct Case {
        const char* name;
        const char* field;
        const char* typed; // into C1's field, not left: the value is only in the control
        int answer;
        bool closes;
        const char* after; // holds for C1 afterwards
    };
    const Case cases[] = {
        {"Yes saves", "Description", "Hall", BtnYes, true, "Description = 'Hall'"},
        {"No drops", "Description", "Hall", BtnNo, true, "Description IS NULL"},
        {"Cancel stays", "Description", "Hall", BtnCancel, false, "Description IS NULL"},
        {"a refused save stays", "Capacity", "", BtnYes, false, "Capacity = 20"}, // required
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, and the first one saves its change, so C1 is made afresh
        // each time.
        dm.DB.exec("DELETE FROM Classes");
        addClass("C1");
        qvtest::PrompterScope p;
        TfrmTables w(dm);
        w.show();
        w.positionOn("Classes", "C1");
        TDBEdit* e = edit(w, "Classes", c.field);
        e->setFocus();
        e->selectAll();
        // Typing an empty string would press no key and leave the 20 in place. Backspace on the
        // selected text is what empties the field.
        if (*c.typed)
            QTest::keyClicks(e, c.typed);
        else
            QTest::keyClick(e, Qt::Key_Backspace);
        // The reply is set before close() because the question is asked, and answered, inside that
        // call.
        p->answer(c.answer, question);
        // close() returns false when the window refuses to close, so this and the visibility check
        // below must agree.
        EXPECT_EQ(w.close(), c.closes);
        EXPECT_EQ(w.isVisible(), !c.closes);
        ASSERT_GE(p->boxes().size(), 1);
        EXPECT_EQ(p->boxes()[0].caption, "Confirmation");
        EXPECT_EQ(p->boxes()[0].text, question);
        EXPECT_EQ(p->boxes()[0].buttons, BtnYesNoCancel);
        // The case's condition is added to the WHERE clause, so a count of 1 means that C1 exists
        // and is in the expected state.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Classes WHERE Class = 'C1' AND ") + c.after), 1);
        if (!c.closes) { // the change is still there to finish or drop
            EXPECT_EQ(e->text(), c.typed);
            EXPECT_TRUE(w.DBNavigator1->button(TDBNavigator::nbPost)->isEnabled());
            if (c.answer == BtnYes) {
                // The first box is the question; the second is the refusal of the post it led to,
                // for the required field left empty.
                ASSERT_EQ(p->boxes().size(), 2);
                EXPECT_TRUE(p->boxes()[1].text.contains("'Capacity'")) << p->boxes()[1].text.toStdString();
            }
            // Answering No lets the window close at last. The condition checked before must still
            // hold, since nothing was saved in between.
            p->answer(BtnNo, question);
            EXPECT_TRUE(w.close());
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Classes WHERE Class = 'C1' AND ") + c.after),
                      1);
        }
    }
}

// Leaving the record by another page or another table asks the same; Cancel keeps the place.
TEST_F(DataManager, ChangingPageOrTableWithAPendingChangeAsksFirst) {
    addClass("C1");
    dm.DB.exec("INSERT INTO Rooms (RoomID, Description) VALUES ('R1', 'Lab')");
    qvtest::PrompterScope p;
    TfrmTables w(dm);
    w.show();
    w.positionOn("Classes", "C1");
    const int classesPage = w.PageControl1->currentIndex();
    type(edit(w, "Classes", "Description"), "Moved");
    // The reply is matched by part of the question's text, so the full wording is not needed here.
    p->answer(BtnCancel, "Save the changes");
    w.PageControl1->setCurrentIndex(0);
    EXPECT_EQ(w.PageControl1->currentIndex(), classesPage);
    EXPECT_EQ(w.DBNavigator1->dataSource()->dataSet(), &dm.tblClasses);
    EXPECT_EQ(edit(w, "Classes", "Description")->text(), "Moved");
    p->answer(BtnYes, "Save the changes");
    w.PageControl1->setCurrentIndex(0);
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    // Yes posts before the page changes, so the new description is already in the database.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Classes WHERE Description = 'Moved'"), 1);

    // On the Detail page: the grid's table.
    w.RadioGroup1->setItemIndex(12); // Rooms
    // Enter in the cell leaves Rooms in Edit with "Hall" not yet posted, which is the pending
    // change that the next two switches meet.
    editCell(w.DBGrid1, 0, w.DBGrid1->gridModel()->columnOfField("Description"), "Hall");
    p->answer(BtnCancel, "Save the changes");
    w.RadioGroup1->setItemIndex(4);
    // The list had already been told to go to entry 4. After Cancel it must show 12 again, or it
    // would name another table than the one in the grid.
    EXPECT_EQ(w.RadioGroup1->itemIndex(), 12);
    EXPECT_EQ(w.DBGrid1->gridModel()->table(), &dm.tblRooms);
    p->answer(BtnNo, "Save the changes");
    w.RadioGroup1->setItemIndex(4);
    EXPECT_EQ(w.DBGrid1->gridModel()->table(), &dm.tblClasses);
    EXPECT_EQ(dm.DB.scalar("SELECT Description FROM Rooms").toString(), "Lab");
    // One question for each of the four attempts: a second box for the same attempt would make the
    // count higher.
    EXPECT_EQ(p->boxes().size(), 4) << p->texts().join("|").toStdString();
}

// A title click selects the index named after the column. By Room the order is B1 (R1), C1 (R2),
// A1 (R3); a column with no index of its own brings back the primary order, A1 first.
TEST_F(DataManager, ATitleClickSortsByTheIndexOfThatColumn) {
    addClass("A1", "R3");
    addClass("B1", "R1");
    addClass("C1", "R2", "zzz");
    TfrmTables w(dm);
    w.RadioGroup1->setItemIndex(4);
    TTableGridModel* m = w.DBGrid1->gridModel();
    EXPECT_EQ(m->firstFieldText(0), "A1");
    // The signal is emitted directly, so this tests what the window does with a title click, not
    // the header's mouse handling.
    emit w.DBGrid1->titleClicked("Room");
    EXPECT_EQ(dm.tblClasses.indexName(), "Room");
    EXPECT_EQ(m->firstFieldText(0), "B1");
    EXPECT_EQ(m->firstFieldText(2), "A1");
    EXPECT_TRUE(w.DBGrid1->horizontalHeader()->isSortIndicatorShown());
    // The sort arrow must stand over the sorted column, which is looked up by field because its
    // position depends on the grid's columns.
    EXPECT_EQ(w.DBGrid1->horizontalHeader()->sortIndicatorSection(), m->columnOfField("Room"));
    emit w.DBGrid1->titleClicked("Description"); // no index: the primary order
    EXPECT_EQ(dm.tblClasses.indexName(), "");
    EXPECT_EQ(m->firstFieldText(0), "A1");
    w.reject();
    EXPECT_EQ(dm.tblClasses.indexName(), "");
}

// Renaming a class asks whether linked tables should follow. Yes changes the enrolment together
// with the class; No changes the class alone and leaves the enrolment under the old name. The
// quote in each key would break any SQL that pasted the name in unescaped.
TEST_F(DataManager, GridKeyRenameAnsweredYesAndNoWithAQuoteInTheKey) {
    addClass("O'Neil", "R1");
    addClass("Z9", "R1");
    enrol("S1", "O'Neil");
    qvtest::PrompterScope p;
    TfrmTables w(dm);
    w.show();
    w.RadioGroup1->setItemIndex(4);
    TDBGrid* grid = w.DBGrid1;
    const int classCol = grid->gridModel()->columnOfField("Class");

    p->answer(BtnYes, "Do you wish to change this class in all linked tables as well?");
    editCell(grid, 0, classCol, "D'Arcy");
    EXPECT_EQ(count("SELECT COUNT(*) FROM StudentClasses WHERE Class = 'O''Neil'"), 1); // not before the post
    w.DBNavigator1->btnClick(TDBNavigator::nbPost);
    EXPECT_EQ(count("SELECT COUNT(*) FROM StudentClasses WHERE Class = 'D''Arcy'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Classes WHERE Class = 'D''Arcy'"), 1);

    // A renamed key can move the row in key order, so its present position is found from the
    // record's id instead of assuming it is still row 0.
    const int row = grid->gridModel()->rowOfId(dm.tblClasses.rowId());
    p->answer(BtnNo, "change this class");
    editCell(grid, row, classCol, "E'Ve");
    w.DBNavigator1->btnClick(TDBNavigator::nbPost);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Classes WHERE Class = 'E''Ve'"), 1);
    // After No the class is E'Ve, but S1 is still enrolled under D'Arcy.
    EXPECT_EQ(count("SELECT COUNT(*) FROM StudentClasses WHERE Class = 'D''Arcy'"), 1);
}

// S1 is enrolled in both C1 and C9, so renaming C1 to C9 would give two rows for S1 and C9. The
// rename must then fail as a whole, leaving the class and its linked tables as they were.
TEST_F(DataManager, ARenameThatWouldViolateAStudentClassesKeyChangesNoRow) {
    addClass("C1");
    enrol("S1", "C1");
    enrol("S1", "C9"); // an enrolment in a class that no longer exists
    dm.DB.exec(
        "INSERT INTO Attendance (StudentID, AttendanceDate, ClassID) VALUES ('S1', '2024-01-08', 'C1')");
    qvtest::PrompterScope p;
    TfrmTables w(dm);
    w.show();
    w.positionOn("Classes", "C1");
    p->answer(BtnYes, "change this class");
    type(edit(w, "Classes", "Class"), "C9");
    w.DBNavigator1->btnClick(TDBNavigator::nbPost);
    // The first box is the question about linked tables, answered Yes; the second reports the
    // failure.
    ASSERT_EQ(p->boxes().size(), 2);
    EXPECT_TRUE(p->boxes()[1].text.contains("Key violation")) << p->boxes()[1].text.toStdString();
    EXPECT_EQ(dm.tblClasses.state(), TTable::State::Edit);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Classes WHERE Class = 'C1'"), 1);
    // The attendance row could have been renamed without any conflict. That it still says C1 shows
    // that the failure in one table also holds back the change in the others.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Attendance WHERE ClassID = 'C1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM StudentClasses WHERE Class = 'C1'"), 1);

    w.DBNavigator1->btnClick(TDBNavigator::nbCancel);
    EXPECT_EQ(edit(w, "Classes", "Class")->text(), "C1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM StudentClasses WHERE Class = 'C1'"), 1);
}

// The room check warns but does not block. C1 and C2 meet at the same time in different rooms, so
// the first save is silent; moving C2 to R1 causes the clash, and the record is saved all the
// same.
TEST_F(DataManager, SavingAClassGivesTheRoomWarningAndStillSaves) {
    // The clash check is a rule attached to the tables of dm, not part of the window, so it has to
    // be attached before the saves.
    AttachClassRules(dm);
    addClass("C1", "R1");
    addClass("C2", "R2");
    qvtest::PrompterScope p;
    TfrmTables w(dm);
    w.positionOn("Classes", "C2");
    type(edit(w, "Classes", "Description"), "Moved");
    w.DBNavigator1->btnClick(TDBNavigator::nbPost); // no clash yet: no box
    EXPECT_TRUE(p->boxes().isEmpty());
    auto* room = qobject_cast<TDBLookupComboBox*>(w.formPage("Classes")->control("Room"));
    dm.DB.exec("INSERT INTO Rooms (RoomID, Description) VALUES ('R1', 'Lab one')");
    // The room was added by SQL after the page had been filled, so the list must be read again
    // before the new description can be found in it.
    room->refreshItems();
    room->setCurrentIndex(room->findText("Lab one"));
    // Setting the index from code does not make a combo box emit activated(), which Qt sends only
    // for a user's choice. Without this line the control would not learn that a room had been
    // picked.
    emit room->activated(room->currentIndex());
    EXPECT_EQ(dm.tblClasses.state(), TTable::State::Edit);
    w.DBNavigator1->btnClick(TDBNavigator::nbPost);
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].caption, "Warning");
    EXPECT_TRUE(p->boxes()[0].text.startsWith("The following classes conflict with class C2"))
        << p->boxes()[0].text.toStdString();
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM Classes WHERE Class = 'C2' AND Room = 'R1' AND Description = 'Moved'"),
        1);
}

// Insert adds a blank row at the end, row 2 after rows 0 and 1. Moving off it untouched cancels
// the insert instead of trying to post an empty class, and the cursor ends on the row moved to.
TEST_F(DataManager, GridLeavesAnUnchangedNewRowAndHelpHasItsPage) {
    addClass("C1");
    addClass("C2");
    TfrmTables w(dm);
    w.show();
    w.RadioGroup1->setItemIndex(4);
    TDBGrid* grid = w.DBGrid1;
    w.InsertRecord1->trigger();
    EXPECT_EQ(dm.tblClasses.state(), TTable::State::Insert);
    EXPECT_EQ(grid->gridModel()->rowCount(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    grid->setCurrentIndex(grid->model()->index(0, 0)); // leaving it without a change cancels it
    EXPECT_EQ(dm.tblClasses.state(), TTable::State::Browse);
    EXPECT_EQ(grid->gridModel()->rowCount(), 2);
    EXPECT_EQ(dm.tblClasses.text("Class"), "C1");
    EXPECT_EQ(HelpPageForContext(HelpDataViews), "dataviews.html");
}

// The table is deliberately left open in Room order beforehand. positionOn finds the class by its
// key, so it also brings back the primary order, shows the form page and points the navigator at
// Classes.
TEST_F(DataManager, EditClassPositionsTheClassesPage) {
    addClass("C1");
    addClass("C2", "R7");
    dm.OpenTable(dm.tblClasses);
    dm.tblClasses.setIndexName("Room");
    TfrmTables w(dm);
    EXPECT_TRUE(w.positionOn("Classes", "C2"));
    EXPECT_EQ(w.PageControl1->currentIndex(), w.pageIndexOf("Classes"));
    EXPECT_EQ(dm.tblClasses.indexName(), "");
    EXPECT_EQ(edit(w, "Classes", "Class")->text(), "C2");
    EXPECT_EQ(w.DBNavigator1->dataSource()->dataSet(), &dm.tblClasses);
}

// Only OK deletes the current record; Cancel leaves both classes in place. The grid must lose the
// row at once, without being reopened.
TEST_F(DataManager, DeleteAsksFirst) {
    addClass("C1");
    addClass("C2");
    qvtest::PrompterScope p;
    TfrmTables w(dm);
    w.RadioGroup1->setItemIndex(4);
    p->answer(BtnCancel, "Delete record?");
    w.DBNavigator1->btnClick(TDBNavigator::nbDelete);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Classes"), 2);
    p->answer(BtnOk, "Delete record?");
    w.DBNavigator1->btnClick(TDBNavigator::nbDelete);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Classes"), 1);
    EXPECT_EQ(w.DBGrid1->gridModel()->rowCount(), 1);
}

TEST_F(DataManager, GridShowsBooleansAsCheckBoxesAndSelectsRangesWithShift) {
    for (const char* c : {"C1", "C2", "C3", "C4", "C5", "C6"})
        addClass(c);
    // In key order C2 is row 1, the one row expected to show an unchecked box.
    dm.DB.exec("UPDATE Classes SET Required = 0 WHERE Class = 'C2'");
    TfrmTables w(dm);
    // Sized so that the rows are on screen, since the click helper needs a visible rectangle for
    // each row it aims at.
    w.resize(900, 500);
    w.show();
    w.RadioGroup1->setItemIndex(4);
    TDBGrid* grid = w.DBGrid1;
    TTableGridModel* m = grid->gridModel();
    const int req = m->columnOfField("Required");
    EXPECT_EQ(m->data(m->index(0, req), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m->data(m->index(1, req), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(m->flags(m->index(0, req)) & Qt::ItemIsUserCheckable);

    auto click = [&](int row, Qt::KeyboardModifiers mods) {
        // Item views take mouse events on their viewport, so both the rectangle and the click use
        // its coordinates. Column 1 is as good as another here, since it is the row that counts.
        const QRect r = grid->visualRect(m->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, r.center());
    };
    click(1, Qt::NoModifier);
    click(4, Qt::ShiftModifier);
    EXPECT_EQ(grid->selectedRows(), (QList<int>{1, 2, 3, 4}));
    // The range runs from the previous click, not from the first one: row 0 joins rows 1 to 4. A
    // range anchored at the first click would give rows 0 and 1 only.
    click(0, Qt::ShiftModifier); // the last click (row 4) was lower: walk down to it
    EXPECT_EQ(grid->selectedRows(), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(dm.tblClasses.text("Class"), "C1"); // the cursor follows the clicked row
}

// The cell shows a fixed mask for display and an empty string for editing, so the stored value
// reaches neither the screen nor the cell editor. What is typed there is hashed on the way to the
// database.
TEST_F(DataManager, SecurityRowsNeverShowAPasswordAndTypedOnesAreStoredHashed) {
    // Written by SQL before the rule is attached, so the row begins with an unhashed value, which
    // the grid must mask as well.
    dm.DB.exec("INSERT INTO Security (LoginID, Password) VALUES ('S1', 'oldclear')");
    AttachSecurityRules(dm); // the Security table's rule hashes what the grid posts
    qvtest::PrompterScope p;
    TfrmTables w(dm);
    w.show();
    w.RadioGroup1->setItemIndex(13);
    TTableGridModel* m = w.DBGrid1->gridModel();
    const int pw = m->columnOfField("Password");
    EXPECT_EQ(m->data(m->index(0, pw)).toString(), "********");
    EXPECT_EQ(m->data(m->index(0, pw), Qt::EditRole).toString(), "");
    editCell(w.DBGrid1, 0, pw, "n3w'pass");
    w.DBNavigator1->btnClick(TDBNavigator::nbPost);
    const QString stored = dm.DB.scalar("SELECT Password FROM Security WHERE LoginID = 'S1'").toString();
    EXPECT_TRUE(IsPasswordHash(stored)) << stored.toStdString();
    // The hash cannot be compared with the typed text directly, so the check goes through the same
    // matching function that takes a stored value and a typed one.
    EXPECT_TRUE(PasswordMatches(stored, "n3w'pass"));
    EXPECT_EQ(m->data(m->index(0, pw)).toString(), "********");
}

// A date picker always holds some date, so a NULL field is shown by a special empty date with
// blank text. Merely passing through must not write that date to the record, and picking a new day
// must not lose the time stored with the old one.
TEST_F(DataManager, DatePickerShowsEmptyDatesBlankAndWritesOnlyWhatTheUserPicks) {
    dm.DB.exec("INSERT INTO WaitingList (StudentID, ClassType, RequestDate) VALUES ('S1', 'T1', "
               "'2024-03-05 14:30:15')");
    dm.DB.exec("INSERT INTO Holidays (HolidayDate, Holiday) VALUES (NULL, 'Open day')");
    TfrmTables w(dm);
    w.show();
    showPage(w, "Holidays");
    auto* holiday = qobject_cast<TDBDateTimePicker*>(w.formPage("Holidays")->control("HolidayDate"));
    ASSERT_NE(holiday, nullptr);
    EXPECT_EQ(holiday->date(), TDBDateTimePicker::emptyDate());
    EXPECT_EQ(holiday->text().trimmed(), "");
    holiday->setFocus();
    // Focus leaves with nothing picked, which is when a control would normally hand over its
    // value.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(holiday, &out);
    QApplication::processEvents();
    EXPECT_EQ(dm.tblHolidays.state(), TTable::State::Browse); // passing through writes nothing

    showPage(w, "WaitingList");
    auto* request = qobject_cast<TDBDateTimePicker*>(w.formPage("WaitingList")->control("RequestDate"));
    EXPECT_EQ(request->date(), QDate(2024, 3, 5));
    request->setDate(QDate(2024, 4, 1)); // as the calendar does
    EXPECT_EQ(dm.tblWaitingList.state(), TTable::State::Edit);
    w.DBNavigator1->btnClick(TDBNavigator::nbPost);
    // Only the day changes, from 5 March to 1 April; the 14:30:15 already in the field is kept.
    EXPECT_EQ(dm.DB.scalar("SELECT RequestDate FROM WaitingList").toString(), "2024-04-01 14:30:15");
}

// The grid knows the full row count but holds only a few pages of rows. The limits grow by a page
// or so with each move, from opening to scrolling to jumping to the last record, and stay far
// below the 50000 rows.
TEST_F(DataManager, FiftyThousandStudentsOpenAndScrollToTheEndWithoutReadingEveryRow) {
    {
        // One transaction for all the inserts, as a commit for each row would make the setup very
        // slow. The block ends the guard before the window opens.
        TransactionGuard tx(dm.DB);
        // Keys are padded with zeros to six digits so that text order equals number order: 49999
        // becomes S049999 and sorts last.
        for (int i = 0; i < 50000; ++i)
            dm.DB.exec(
                "INSERT INTO Students (StudentID, Name, Priority) VALUES (?, ?, 0)",
                {QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Name %1").arg(i)});
        tx.commit();
    }
    TfrmTables w(dm);
    w.resize(924, 553);
    w.show();
    w.RadioGroup1->setItemIndex(14);
    QApplication::processEvents();
    TTableGridModel* m = w.DBGrid1->gridModel();
    EXPECT_EQ(m->rowCount(), 50000);
    EXPECT_LE(m->cachedRowCount(), 2 * TTableGridModel::PageSize);

    w.DBGrid1->scrollToBottom();
    QApplication::processEvents();
    (void)w.grab();
    // Rendering the window with grab() makes the grid ask for the rows now in view, so this counts
    // the cache after the bottom rows were really painted.
    EXPECT_LE(m->cachedRowCount(), 3 * TTableGridModel::PageSize);
    EXPECT_EQ(m->firstFieldText(49999), "S049999");

    w.DBNavigator1->btnClick(TDBNavigator::nbLast);
    EXPECT_EQ(w.DBGrid1->currentIndex().row(), 49999);
    // The navigator must move the table's own cursor to the last record, not just the highlighted
    // row of the grid.
    EXPECT_EQ(dm.tblStudents.text("StudentID"), "S049999");
    EXPECT_LE(m->cachedRowCount(), 4 * TTableGridModel::PageSize);
}

// A student lookup over more students than a list can hold reads the current student by key
// and completes what is typed from a few matching rows; the typed text is a value, never SQL.
TEST_F(DataManager, ALargeStudentLookupCompletesTypedTextInsteadOfListingEveryStudent) {
    // Just over the limit, so that the lookup completes typed text instead of listing everyone.
    // The cases below also need this number to be above 777, whose student has the special name,
    // and no higher than 1201, which must find nobody.
    const int students = TDBLookupComboBox::ListAllLimit + 200;
    {
        TransactionGuard tx(dm.DB);
        for (int i = 0; i < students; ++i)
            dm.DB.exec("INSERT INTO Students (StudentID, Name, Priority) VALUES (?, ?, 0)",
                       {QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0')),
                        i == 777 ? QStringLiteral("Zoë 100%_O'Hara") : QStringLiteral("Name %1").arg(i)});
        tx.commit();
    }
    addClass("C1");
    enrol("S00010", "C1");
    enrol("GONE", "C1"); // a student no longer in the table
    qvtest::PrompterScope p;
    TfrmTables w(dm);
    w.show();
    showPage(w, "StudentClasses");
    auto* lookup = qobject_cast<TDBLookupComboBox*>(w.formPage("StudentClasses")->control("StudentID"));
    ASSERT_NE(lookup, nullptr);
    ASSERT_TRUE(lookup->completing());
    // Before anything is typed it holds no more than the current student's own row.
    EXPECT_LE(lookup->heldRows(), 1);
    // A student key the table lacks is shown as it is (GONE sorts first).
    EXPECT_EQ(lookup->lineEdit()->text(), "GONE");
    w.DBNavigator1->btnClick(TDBNavigator::nbNext);
    // A known student is shown as key and name together; compare GONE above, which has no name to
    // add.
    EXPECT_EQ(lookup->lineEdit()->text(), "S00010 - Name 10");
    EXPECT_FALSE(
        qobject_cast<TDBLookupComboBox*>(w.formPage("StudentClasses")->control("Class"))->completing());

    // Typed text is matched as text: quotes, % and _ find only the student who has them.
    struct Case {
        const char* typed;
        QStringList keys;
    };
    const Case cases[] = {
        {"100%_O'H", {"S00777"}},
        {"%", {"S00777"}},
        {"'; DROP TABLE Students; --", {}},
        {"Name 1201", {}}, // beyond the last student
    };
    for (const Case& c : cases) {
        // Called directly, so the matches can be read at once without waiting for the pause that
        // follows typing.
        lookup->findMatches(QString::fromUtf8(c.typed));
        QStringList keys;
        for (int r = 0; r < lookup->matches()->rowCount(); ++r)
            keys << lookup->matches()->index(r, 0).data().toString().section(" - ", 0, 0);
        EXPECT_EQ(keys, c.keys) << c.typed;
    }
    EXPECT_TRUE(p->boxes().isEmpty()) << p->texts().join("|").toStdString();
    // The text holding a DROP TABLE was only searched for: the table is still there with all its
    // rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Students"), students);

    // Typing offers at most a page of matches; choosing one writes its key, and Post saves.
    lookup->lineEdit()->setFocus();
    lookup->lineEdit()->selectAll();
    QTest::keyClicks(lookup->lineEdit(), "Name 12");
    // Post is offered as soon as the text changes, before any student has been chosen.
    EXPECT_TRUE(w.DBNavigator1->button(TDBNavigator::nbPost)->isEnabled());
    QAbstractItemView* popup = lookup->completer()->popup();
    // Waits at most 100 times 20 ms, about two seconds, and goes on as soon as the list appears.
    for (int i = 0; i < 100 && !popup->isVisible(); ++i) // the matches come after a short pause
        QTest::qWait(20);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_GT(lookup->matches()->rowCount(), 0);
    EXPECT_LE(lookup->matches()->rowCount(), TDBLookupComboBox::MatchLimit);
    int chosen = -1;
    // The student is looked up by text, because the test does not fix the order in which matches
    // are listed.
    for (int r = 0; r < popup->model()->rowCount() && chosen < 0; ++r)
        if (popup->model()->index(r, 0).data().toString() == "S00120 - Name 120") chosen = r;
    ASSERT_GE(chosen, 0);
    popup->setCurrentIndex(popup->model()->index(chosen, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    // Choosing an entry writes the key to the record, not the text shown, and this is still before
    // Post.
    EXPECT_EQ(dm.tblStudentClasses.text("StudentID"), "S00120");
    w.DBNavigator1->btnClick(TDBNavigator::nbPost);
    EXPECT_EQ(count("SELECT COUNT(*) FROM StudentClasses WHERE StudentID = 'S00120' AND Class = 'C1'"), 1);
    EXPECT_EQ(lookup->lineEdit()->text(), "S00120 - Name 120");
    // At most one page of matches plus one more row may be held, however many students there are.
    EXPECT_LE(lookup->heldRows(), TDBLookupComboBox::MatchLimit + 1);
    // The edit changed the existing enrolment: the old student's row is gone, not joined by a
    // second one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM StudentClasses WHERE StudentID = 'S00010'"), 0);
    EXPECT_TRUE(p->boxes().isEmpty()) << p->texts().join("|").toStdString();
}

// ShowDataManager blocks while its window is open, so the check is queued beforehand and runs from
// inside it. The callback notes which class the page shows and then closes the window, which lets
// the call return.
TEST_F(DataManager, ShowDataManagerOpensModallyOnTheClass) {
    addClass("C1");
    addClass("C2");
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TfrmTables*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        shown = qobject_cast<TDBEdit*>(w->formPage("Classes")->control("Class"))->text();
        w->reject();
    });
    ShowDataManager(nullptr, "Classes", "C2");
    EXPECT_EQ(shown, "C2");
}

} // namespace
