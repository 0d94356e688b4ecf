// The Manage Availability window driven as a person would: choosing an entity, typing, New, Edit,
// Save, Delete, loading rows and closing, on a real data folder.
#include "ui/common/optionaldateedit.h"
#include "core/config/config.h"
#include "configscope.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/enrollment/availability.h"
#include "core/scheduling/schedule.h"
#include "ui/common/labelledlists.h"
#include "ui/enrollment/fManageAvailability.h"
#include "ui/scheduling/fDaySelect.h"
#include "scriptedprompter.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Sets up a blank data folder with two instructors, a room, two students and a group, and no
// availability rows. The helpers act on the widgets directly, so most tests never have to show the
// window.
class ManageAvailability : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist before the data module connects to it, and the inserts need that
        // connection.
        CreateBlankDataFolder(config->DataPath);
        dm.connectTo(config->DataPath);
        for (const char* id : {"Jones", "Smith"})
            dm.DB.exec("INSERT INTO Instructors (InstructorID, Name) VALUES (?, 'x')",
                       {QString::fromLatin1(id)});
        dm.DB.exec("INSERT INTO Rooms (RoomID, Description) VALUES ('B12', 'x')");
        for (const char* id : {"S1", "S2"})
            dm.DB.exec("INSERT INTO Students (StudentID) VALUES (?)", {QString::fromLatin1(id)});
        // The column name is quoted because GROUP is a reserved word in SQL.
        dm.DB.exec("INSERT INTO Groups (\"Group\", Priority) VALUES ('G7', 0)");
    }

    // Counts the rows of all entities, so a row stored under a wrong entity is noticed as well.
    int rows() { return dm.DB.scalar("SELECT COUNT(*) FROM Availability").toInt(); }
    // Sends the focus-out event straight to the widget. This works without a visible or active
    // window, where real focus changes could not be relied on.
    static void leave(QWidget* w) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(w, &out);
    }
    // Setting text in code does not move the focus, so leaving is added to start the normalising a
    // person would get. Tests that want the raw text to stay call setText() themselves.
    static void type(QLineEdit* e, const QString& text) {
        e->setText(text);
        leave(e);
    }
    static QStringList items(QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    // Declared before dm, so it is constructed first and destroyed last: the data module is gone
    // before the configuration whose folder it uses.
    qvtest::ConfigScope config;
    TDM dm;
};

// Opening only shows data. The fields stay locked until New or Edit is pressed, and the buttons
// that need a row or a change are off.
TEST_F(ManageAvailability, OpensWithTheListsFilledAndEverythingDisabled) {
    config->InstructorTerm = "Teacher";
    TfrmManageAvailability w(dm);
    EXPECT_EQ(w.windowTitle(), "Manage Availability");
    EXPECT_EQ(w.lblInstructor->text(), "Teacher:");
    EXPECT_EQ(w.lblStudent->text(), "Student:");
    EXPECT_EQ(items(w.cboInstructor), (QStringList{"Jones", "Smith"}));
    EXPECT_EQ(items(w.cboRoom), (QStringList{"B12"}));
    EXPECT_EQ(items(w.cboStudent), (QStringList{"S1", "S2"}));
    EXPECT_EQ(w.DBGrid1->rowCount(), 0);
    // The widgets have different classes, so the element type has to be spelled out. The object
    // name in the message tells which one failed.
    for (QWidget* f : std::initializer_list<QWidget*>{w.cboDay, w.tmeFrom, w.tmeTo, w.dteFrom, w.dteTo,
                                                      w.btnEdit, w.btnSave, w.btnDelete})
        EXPECT_FALSE(f->isEnabled()) << f->objectName().toStdString();
    EXPECT_EQ(w.btnNew->toolTip(), "Clear fields to enter new unavailable record");
}

// Two things are checked: which entity the window opens on, and that labels stay display text
// while the bare keys are stored.
TEST_F(ManageAvailability, OpensOnAnEntityAndShowsNamesBesideTheKeys) {
    dm.DB.exec("UPDATE Instructors SET Name = 'Ann Jones' WHERE InstructorID = 'Jones'");
    dm.DB.exec("UPDATE Students SET Name = 'María García' WHERE StudentID = 'S2'");
    dm.DB.exec("UPDATE Rooms SET Description = 'Main hall', Capacity = 30");
    // Entity type 2 is a student. Elsewhere in these tests 0 is used for an instructor and 1 for a
    // room.
    dm.DB.exec("INSERT INTO Availability (EntityID, EntityType, Days) VALUES ('S1', 2, 'Mo')");
    {
        TfrmManageAvailability w(dm);
        EXPECT_EQ(w.currentEntity(), "S1");
        EXPECT_EQ(w.currentEntityType(), EntityStudent);
        EXPECT_EQ(w.DBGrid1->rowCount(), 1);
        EXPECT_EQ(w.cboStudent->currentText(), "S1");
        const auto shown = [](QComboBox* c, int row) { return ShownText(c->model()->index(row, 0)); };
        EXPECT_EQ(shown(w.cboInstructor, 0), "Jones — Ann Jones");
        EXPECT_EQ(shown(w.cboRoom, 0), "B12 — Main hall, 30 seats");
        EXPECT_EQ(shown(w.cboStudent, 1), "S2 — María García");
        // Choosing a labelled entry and saving stores the bare key.
        w.cboStudent->setCurrentIndex(1);
        EXPECT_EQ(w.currentEntity(), "S2");
        w.btnNew->click();
        // Days alone make a complete record. Times and dates may both be left out, as long as
        // neither pair is half filled.
        w.cboDay->setEditText("Tu");
        ASSERT_TRUE(w.Save());
        EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM Availability WHERE EntityID = 'S2' AND EntityType = 2").toInt(),
                  1);
    }
    // The instructor the timetable is filtered on comes first.
    const auto kept = config->Schedule;
    config->Schedule = std::make_shared<TSchedule>();
    // Smith is second in the list, so finding him proves the filter was followed and not simply
    // the first instructor taken.
    config->Schedule->InstructorFilter = "Smith";
    {
        TfrmManageAvailability w(dm);
        EXPECT_EQ(w.currentEntity(), "Smith");
        EXPECT_EQ(w.currentEntityType(), EntityInstructor);
    }
    config->Schedule = kept;
}

// The third list depends on the scheduling mode and on the user's rights. Each mode gets a new
// window, since the lists are checked right after opening.
TEST_F(ManageAvailability, GroupModeAndOrdinaryUsersList) {
    config->SchedulingType = 1;
    {
        TfrmManageAvailability w(dm);
        EXPECT_EQ(w.lblStudent->text(), "Group:");
        EXPECT_EQ(items(w.cboStudent), (QStringList{"G7"}));
    }
    config->SchedulingType = 0;
    config->IsAdministrator = false; // an ordinary user with nobody logged in sees no student
    TfrmManageAvailability w(dm);
    EXPECT_TRUE(items(w.cboStudent).isEmpty());
    // The restriction applies to students only; an ordinary user still sees both instructors.
    EXPECT_EQ(items(w.cboInstructor).size(), 2);
}

TEST_F(ManageAvailability, ReadOnlyOrdinaryUserIsRefused) {
    config->IsAdministrator = false;
    config->UsersReadOnly = true;
    qvtest::PrompterScope p;
    // Should the window open anyway, it is closed again so that the test ends.
    QTimer::singleShot(0, [] {
        if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    ShowManageAvailability(nullptr);
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].text, "Only Administrators may manage availability.");
    EXPECT_EQ(p->boxes()[0].caption, "Warning");
}

// The three lists act as one choice: picking in one clears the others, and the grid follows the
// entity chosen last.
TEST_F(ManageAvailability, ChoosingAnEntityClearsTheOtherListsAndShowsItsRows) {
    dm.DB.exec("INSERT INTO Availability (EntityID, EntityType, Days, TimeFrom, TimeTo) "
               "VALUES ('B12', 1, 'Mo', '08:00:00', '12:00:00')");
    TfrmManageAvailability w(dm);
    w.cboInstructor->setEditText("Jones");
    EXPECT_EQ(w.currentEntity(), "Jones");
    // The table does hold a row, but it belongs to B12, so Jones gets an empty grid.
    EXPECT_EQ(w.DBGrid1->rowCount(), 0);
    w.cboRoom->setCurrentIndex(0);
    EXPECT_EQ(w.currentEntity(), "B12");
    EXPECT_EQ(w.currentEntityType(), EntityRoom);
    EXPECT_EQ(w.cboInstructor->currentText(), "");
    ASSERT_EQ(w.DBGrid1->rowCount(), 1);
    EXPECT_EQ(w.DBGrid1->item(0, 0)->text(), "Mo");
    // The stored 08:00:00 is shown without its seconds.
    EXPECT_EQ(w.DBGrid1->item(0, 1)->text(), "08:00");

    w.LoadRow(0);
    EXPECT_EQ(w.cboDay->currentText(), "Mo");
    EXPECT_EQ(w.tmeTo->text(), "12:00");
    // The row was inserted without dates, and a missing date loads as an empty field rather than
    // as some default day.
    EXPECT_TRUE(w.dteFrom->isEmpty());
    EXPECT_TRUE(w.btnEdit->isEnabled());
    // A loaded row is on view, not being edited: Edit is offered, and there is nothing to save
    // yet.
    EXPECT_FALSE(w.btnSave->isEnabled());
}

// Each case breaks one rule and expects exactly one message, no stored row and the input left in
// place.
TEST_F(ManageAvailability, BadInputGivesItsMessageAndStoresNothing) {
    const QDate jan(2024, 1, 10), feb(2024, 2, 10);
    const struct {
        const char* name;
        const char* entity; // instructor typed in the list; "" none
        const char* from;
        const char* to;
        // A default QDate is null and stands for an empty field.
        QDate dFrom, dTo;
        // The date and time pairs differ: a missing To date gives the same message as one that is
        // too early, while a missing time on either side gives the message asking for both.
        const char* message;
    } cases[] = {
        {"no entity", "", "08:00", "12:00", {}, {}, "You must enter an ID."},
        {"To date before From date", "Jones", "", "", feb, jan,
         "Your To date cannot be earlier than your From date."},
        {"From date only", "Jones", "", "", jan, {}, "Your To date cannot be earlier than your From date."},
        {"To date only", "Jones", "", "", {}, feb, "You must enter a From date and a To date."},
        {"To time before From time",
         "Jones",
         "14:00",
         "09:30",
         {},
         {},
         "Your To time cannot be earlier than your From time."},
        {"From time only", "Jones", "09:00", "", {}, {}, "You must enter a From time and a To time."},
        {"To time only", "Jones", "", "09:00", {}, {}, "You must enter a From time and a To time."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prompter and a new window for each case, so the box count starts at zero and no
        // input is carried over.
        qvtest::PrompterScope p;
        TfrmManageAvailability w(dm);
        w.cboInstructor->setEditText(QString::fromUtf8(c.entity));
        if (!*c.entity) w.cboStudent->clearEditText(); // the student the window opened on
        // New comes after the entity is chosen and before the fields are filled, because it clears
        // them.
        w.btnNew->click();
        w.cboDay->setEditText("Mo");
        type(w.tmeFrom, QString::fromUtf8(c.from));
        type(w.tmeTo, QString::fromUtf8(c.to));
        w.dteFrom->setDate(c.dFrom);
        w.dteTo->setDate(c.dTo);
        w.btnSave->click();
        ASSERT_EQ(p->boxes().size(), 1);
        EXPECT_EQ(p->boxes()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(p->boxes()[0].caption, "Warning");
        EXPECT_EQ(rows(), 0);
        // The values stay for the user to mend.
        EXPECT_EQ(w.cboDay->currentText(), "Mo");
        EXPECT_EQ(w.dteTo->date(), c.dTo);
        EXPECT_TRUE(w.btnSave->isEnabled());
        // The rejected input still counts as unsaved, so closing asks. Without a queued answer the
        // question would be unexpected.
        p->answer(BtnNo, "Save changes?");
        w.reject();
    }
}

// The picker starts from the days already typed, and its result replaces the text with the days
// joined by commas.
TEST_F(ManageAvailability, DayPickerPutsItsChoiceIntoTheDays) {
    TfrmManageAvailability w(dm);
    w.show();
    w.btnNew->click();
    ASSERT_TRUE(w.btnSelectDays->isEnabled());
    w.cboDay->setEditText("Mo");
    QStringList preselected;
    // Queued before the click, since the click opens the picker modally and returns when the
    // timer's code has accepted it.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<TfrmDaySelect*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        for (int i = 0; i < picker->lboxDays->count(); ++i) {
            QListWidgetItem* item = picker->lboxDays->item(i);
            // Each item is read before Fr is selected, so the list holds what the window passed in
            // and not what the test added.
            if (item->isSelected()) preselected << item->text();
            if (item->text() == "Fr") item->setSelected(true);
        }
        picker->accept();
    });
    w.btnSelectDays->click();
    EXPECT_EQ(preselected, QStringList{"Mo"});
    EXPECT_EQ(w.cboDay->currentText(), "Mo,Fr");
    qvtest::PrompterScope p;
    p->answer(BtnNo, "Save changes?");
    w.reject();
}

// Leaving a time field rewrites what was typed in full form: "9:5" becomes 09:05:00. An empty
// field stays empty and is not turned into midnight.
TEST_F(ManageAvailability, TimesAreNormalisedOnLeaving) {
    TfrmManageAvailability w(dm);
    w.btnNew->click();
    type(w.tmeFrom, "9:5");
    EXPECT_EQ(w.tmeFrom->text(), "09:05:00");
    type(w.tmeTo, "");
    EXPECT_EQ(w.tmeTo->text(), "");
    // Changed while the window is open. The format is looked up on leaving the field, so the next
    // entry already uses the 12-hour form.
    config->Is24Hour = false;
    type(w.tmeTo, "2:15 pm");
    EXPECT_EQ(w.tmeTo->text(), "02:15:00 PM");
    qvtest::PrompterScope p;
    p->answer(BtnNo, "Save changes?");
    w.reject();
}

// Takes one record through its whole life. The fields are unlocked by New or Edit and locked again
// by a successful save.
TEST_F(ManageAvailability, NewSaveEditAndDelete) {
    qvtest::PrompterScope p;
    TfrmManageAvailability w(dm);
    w.cboStudent->setEditText("S1");
    w.btnNew->click();
    w.cboDay->setEditText("Mo,We");
    // A bare hour is accepted: "8" is stored as 08:00:00.
    type(w.tmeFrom, "8");
    type(w.tmeTo, "12");
    w.btnSave->click();
    EXPECT_TRUE(p->boxes().isEmpty()) << p->texts().join("|").toStdString();
    // Joining the columns checks them all in one comparison. In SQL a NULL in any of them makes
    // the whole result NULL, so a missing value fails the test too.
    EXPECT_EQ(
        dm.DB
            .scalar("SELECT EntityID || ' ' || EntityType || ' ' || Days || ' ' || TimeFrom || '-' || TimeTo "
                    "FROM Availability")
            .toString(),
        "S1 2 Mo,We 08:00:00-12:00:00");
    EXPECT_EQ(w.DBGrid1->rowCount(), 1);
    EXPECT_FALSE(w.btnSave->isEnabled());
    EXPECT_FALSE(w.tmeFrom->isEnabled());

    // Edit changes the row the edit started from, its key included.
    w.btnEditClick();
    EXPECT_TRUE(w.tmeFrom->isEnabled());
    w.cboDay->setEditText("Tu");
    w.dteFrom->setDate(QDate(2024, 1, 1));
    w.dteTo->setDate(QDate(2024, 6, 30));
    EXPECT_TRUE(w.Save());
    // Days changed from Mo,We to Tu, so the old values had to be used to find the row. The count
    // of 1 below shows that it was updated and not added a second time.
    EXPECT_EQ(dm.DB.scalar("SELECT Days || ' ' || DateFrom || ' ' || DateTo FROM Availability").toString(),
              "Tu 2024-01-01 2024-06-30");
    EXPECT_EQ(rows(), 1);

    // Delete answered No keeps the row; Yes removes the row the fields name.
    p->answer(BtnNo, "Are you sure you want to delete this record?");
    w.btnDelete->click();
    EXPECT_EQ(rows(), 1);
    p->answer(BtnYes, "Are you sure you want to delete this record?");
    w.btnDelete->click();
    EXPECT_EQ(rows(), 0);
    // Deleting also refreshes the grid and empties the fields, so the deleted record cannot be
    // saved again by accident.
    EXPECT_EQ(w.DBGrid1->rowCount(), 0);
    EXPECT_EQ(w.cboDay->currentText(), "");
    // Just the two delete questions; saving the new and the edited record asked nothing.
    EXPECT_EQ(p->boxes().size(), 2);
}

// Loading another row would overwrite the fields, so unsaved input is asked about first. No drops
// it, Yes saves it and then loads, and a failed save cancels the loading.
TEST_F(ManageAvailability, LoadingARowAsksAboutUnsavedChanges) {
    dm.DB.exec("INSERT INTO Availability (EntityID, EntityType, Days) VALUES ('Jones', 0, 'Fr')");
    qvtest::PrompterScope p;
    TfrmManageAvailability w(dm);
    w.cboInstructor->setEditText("Jones");
    w.btnNew->click();
    w.cboDay->setEditText("Mo");

    p->answer(BtnNo, "Save changes?");
    w.LoadRow(0);
    // Mo was dropped and not stored, so the row for Fr is still the only one.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(w.cboDay->currentText(), "Fr");

    w.btnNew->click();
    w.cboDay->setEditText("Sa");
    p->answer(BtnYes, "Save changes?");
    w.LoadRow(0);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(w.cboDay->currentText(), "Fr") << "the row chosen, not the one saved";

    // A refused save keeps what was typed.
    w.btnNew->click();
    // A From time without a To time is a sure way to have the save refused.
    type(w.tmeFrom, "9");
    p->answer(BtnYes, "Save changes?");
    w.LoadRow(0);
    EXPECT_EQ(w.tmeFrom->text(), "09:00:00");
    EXPECT_TRUE(p->saw("You must enter a From time and a To time."));
    EXPECT_EQ(rows(), 2);
    p->answer(BtnNo, "Save changes?");
    w.reject();
}

// Closing asks the same question. Cancel and a refused save both keep the window open, and only a
// save that succeeds lets it close.
TEST_F(ManageAvailability, ClosingWithUnsavedChanges) {
    qvtest::PrompterScope p;
    TfrmManageAvailability w(dm);
    w.show();
    w.cboRoom->setEditText("B12");
    w.btnNew->click();
    type(w.tmeFrom, "9");

    p->answer(BtnCancel, "Save changes?");
    w.btnOK->click();
    EXPECT_TRUE(w.isVisible());
    p->answer(BtnYes, "Save changes?");
    w.btnOK->click();
    EXPECT_TRUE(w.isVisible()) << "the save was refused";
    EXPECT_EQ(rows(), 0);

    // Completes the pair of times, which was the reason for the refusal, so the same Yes now
    // succeeds.
    type(w.tmeTo, "10");
    p->answer(BtnYes, "Save changes?");
    w.btnOK->click();
    EXPECT_FALSE(w.isVisible());
    // Closing through this button with the changes saved counts as accepting the dialog.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(IsAvailable(dm.DB, "B12", "none", EntityRoom));
}

TEST_F(ManageAvailability, AnUnreadableTimeIsReportedWhenWritten) {
    qvtest::PrompterScope p;
    TfrmManageAvailability w(dm);
    w.cboRoom->setEditText("B12");
    w.btnNew->click();
    // Set without leaving the field, so the normalising does not run and the text reaches Save()
    // as typed. The To time is filled in, which keeps the message about a missing time from
    // appearing instead.
    w.tmeFrom->setText("early");
    w.tmeTo->setText("10:00");
    EXPECT_FALSE(w.Save());
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].text, "'early' is not a valid time");
    // The time is found unreadable before anything is stored, so the failed save leaves no partial
    // row.
    EXPECT_EQ(rows(), 0);
    p->answer(BtnNo, "Save changes?");
    w.reject();
}

} // namespace
