// The attendance, grade book and accounts receivable windows driven as a person would, on a real
// data folder: New, Edit, Save with its warnings, Delete, the totals, masking and revealing card
// details, the refusals and the student box of a large school.
#include "configscope.h"
#include "scriptedprompter.h"
#include "core/reports/reportengine.h"
#include "core/reports/starterreports.h"
#include "core/common/clock.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/records/gradebook.h"
#include "core/security/installkey.h"
#include "core/security/secure.h"
#include "scriptedprompter.h"
#include "ui/common/optionaldateedit.h"
#include "ui/dbkit/tablegrid.h"
#include "ui/records/fAccountsReceivable.h"
#include "ui/records/fAttendance.h"
#include "ui/records/fGradeBook.h"
#include "ui/records/studentselector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Wraps the call in a constructor so that it can run as a fixture member, ahead of the members
// declared after it.
struct RulesInstalled {
    RulesInstalled() { InstallRecordRules(); }
};

// Every test starts from a new data folder with two students, one class that only S1 attends, and
// one term. The windows are built on the fixture's own dm, so a test can check the tables behind
// them with direct SQL.
class RecordWindows : public ::testing::Test {
protected:
    RecordWindows() {
        // Fixes today at 15 March 2024. The invoice test types no invoice date, yet has 1 March
        // refused as too early a payment and 20 March accepted; the grade book's date range
        // depends on it as well.
        Clock::set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        // The folder has to exist before dm connects to it, and the rows can go in only after
        // that.
        CreateBlankDataFolder(config->DataPath);
        dm.connectTo(config->DataPath);
        dm.DB.exec("INSERT INTO Students (StudentID, Name) VALUES ('S1', 'Ann'), ('S2', 'Bo')");
        dm.DB.exec("INSERT INTO Instructors (InstructorID, Name) VALUES ('Jones', 'Ann Jones')");
        dm.DB.exec("INSERT INTO Classes (Class, Description, Days, StartTime, EndTime, Capacity, Instructor) "
                   "VALUES ('MATH1', 'Algebra', 'Mo', '09:00:00', '10:00:00', 20, 'Jones')");
        dm.DB.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'MATH1')");
        dm.DB.exec("INSERT INTO Terms (TermID, Description) VALUES ('F24', 'Fall 2024')");
    }
    // The clock is shared by the whole program, so a fixed time left behind would reach the tests
    // that run next.
    ~RecordWindows() override { Clock::reset(); }

    // Makes the user a non-administrator whose login is a student's ID. Call it before building a
    // window, since the limits are checked on windows made afterwards.
    void loginAs(const QString& student, bool readOnly) {
        if (!config->Secure) config->Secure = std::make_shared<qv::TSecure>();
        config->Secure->Enabled = true;
        config->Secure->LoginID = student;
        config->IsAdministrator = false;
        config->UsersReadOnly = readOnly;
    }
    int count(const char* table) { return dm.DB.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    // Members are built from the top down and destroyed in reverse: the rules are installed before
    // dm exists, and dm goes away while the config it was opened from is still in place.
    RulesInstalled rules;
    qvtest::ConfigScope config;
    TDM dm;
    qvtest::PrompterScope prompts;
};

TEST_F(RecordWindows, AttendanceNewSaveWarningsKeyClashAndTotals) {
    TfrmAttendance w(dm);
    EXPECT_EQ(w.windowTitle(), "Attendance Entry Screen");
    EXPECT_FALSE(w.dtpAttendanceDate->isEnabled());
    w.cboInstructor->setCurrentText("Jones");
    w.cboStudent->choose("S1");
    EXPECT_EQ(w.rowCount(), 0);

    // New carries the student and instructor chosen above the grid into the record, and locks the
    // student choice while the record is being edited.
    w.btnNewClick();
    EXPECT_TRUE(w.editing());
    EXPECT_FALSE(w.cboStudent->isEnabled());
    EXPECT_EQ(w.cboStudentID->key(), "S1");
    EXPECT_EQ(w.cboInstructorID->currentText(), "Jones");
    EXPECT_EQ(w.cboClassID->count(), 1); // narrowed to S1's classes
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompts->boxes().last().text, "You must enter an Attendance Date before saving.");
    EXPECT_EQ(prompts->boxes().last().caption, "Warning");
    EXPECT_TRUE(w.editing());

    w.dtpAttendanceDate->setDate(QDate(2024, 3, 4));
    w.cboClassID->setEditText("MATH1");
    w.chkPartialDay->setChecked(true);
    ASSERT_TRUE(w.Save());
    EXPECT_FALSE(w.editing());
    EXPECT_EQ(w.rowCount(), 1);
    EXPECT_EQ(count("Attendance"), 1);
    // A partial day also counts as a day attended, so this one record raises all three numbers.
    EXPECT_EQ(w.lblTotals->text(), "Records: 1    Days attended: 1    Partial days: 1");

    // The same student, date and class again: the database's message, the row stays in edit.
    w.btnNewClick();
    w.dtpAttendanceDate->setDate(QDate(2024, 3, 4));
    w.cboClassID->setEditText("MATH1");
    // Emptied so that the count of one below covers this save alone and not the earlier warning.
    prompts->clear();
    EXPECT_FALSE(w.Save());
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(count("Attendance"), 1);

    // New over unsaved changes asks first; No discards them.
    w.edtNote->setText("x");
    // QLineEdit sends textEdited for typing but not for setText, so the signal is sent by hand to
    // make the change count as the user's.
    emit w.edtNote->textEdited("x");
    // Queued in advance, because the question is asked and answered inside btnNewClick.
    prompts->answer(BtnNo, "save changes to current record?");
    w.btnNewClick();
    EXPECT_EQ(prompts->boxes().last().caption, "Confirmation");
    EXPECT_TRUE(w.editing());
    // Another day than the saved row's, so the key that clashed above is free this time.
    w.dtpAttendanceDate->setDate(QDate(2024, 3, 5));
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(w.lblTotals->text(), "Records: 2    Days attended: 2    Partial days: 1");

    w.DBGrid1->setCurrentCell(0, 0);
    w.btnDeleteClick();
    EXPECT_EQ(count("Attendance"), 1);
    EXPECT_EQ(w.rowCount(), 1);
}

TEST_F(RecordWindows, ReadOnlyUsersAreRefusedAndOthersSeeOnlyTheirOwnRows) {
    // One invoice each for S1 and S2 and one without a student. S2 may see just the 20, neither
    // the other student's nor the one that belongs to nobody.
    dm.DB.exec("INSERT INTO AccountsReceivable (StudentID, Amount) VALUES ('S1', 10), ('S2', 20), (NULL, 30)");
    loginAs("S2", true);
    // These two functions are the way in from the program. Both refuse before a window opens, and
    // the two messages arrive in the order of the calls.
    ShowAttendance(nullptr);
    ShowAccountsReceivable(nullptr);
    EXPECT_EQ(prompts->texts(), (QStringList{"Only Administrators may manage attendance.",
                                             "Only Administrators may edit accounts receivable."}));

    loginAs("S2", false);
    TfrmAccountsReceivable w(dm);
    // The window is never shown, so isVisible() would be false for any button; isHidden() tells
    // whether this one was hidden on purpose.
    EXPECT_TRUE(w.btnReveal->isHidden());
    EXPECT_EQ(w.cboStudent->key(), "S2");
    EXPECT_EQ(w.rowCount(), 1);
    // Totals are whole hundredths: an amount of 20 gives 2000.
    EXPECT_EQ(w.totals().invoiced, 2000);
    w.cboStudent->choose("S1"); // typed: not his
    EXPECT_EQ(w.rowCount(), 0);
    // An empty student box must not mean all students for this user, or clearing it would reveal
    // the others' invoices.
    w.cboStudent->choose("");
    EXPECT_EQ(w.rowCount(), 0);
    EXPECT_FALSE(w.cboStudent->isListed("S1"));

    TfrmGradeBook g(dm);
    EXPECT_FALSE(g.editable());
}

TEST_F(RecordWindows, AccountsReceivableRefusesBadValuesMasksCardsAndAddsUp) {
    TfrmAccountsReceivable w(dm);
    EXPECT_EQ(w.windowTitle(), "Accounts Receivable");
    w.cboStudent->choose("S1");
    w.btnNewClick();
    EXPECT_EQ(w.cboStudentID->key(), "S1");
    // Passes if the invoice box is either disabled or read-only; what matters is that the user
    // cannot type in it.
    EXPECT_FALSE(w.edtInvoice->isEnabled() && !w.edtInvoice->isReadOnly());
    w.edtAmount->setText("twelve");
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompts->boxes().last().text, "You must enter a valid amount, such as 125.50.");
    EXPECT_TRUE(w.editing());

    w.edtAmount->setText("12.50");
    w.cboPaymentType->setCurrentText("Check");
    // The payment type governs the card boxes: Check switches the card number off and Visa
    // switches it on again.
    EXPECT_FALSE(w.edtCardNumber->isEnabled());
    w.cboPaymentType->setCurrentText("Visa");
    EXPECT_TRUE(w.edtCardNumber->isEnabled());
    w.edtCardNumber->setText("4111111111111111");
    w.edtCardExpireDate->setText("01/27");
    w.edtCardSecurityCode->setText("123");
    // Entry 1 is the seeded term, as the stored F24 confirms below.
    w.cboTerm->setCurrentIndex(1);
    w.dtpPayDate->setDate(QDate(2024, 3, 1));
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompts->boxes().last().text, "The payment date cannot be earlier than the invoice date.");
    // Without a payment date the invoice is unpaid, which is why the totals below show 0.00 paid
    // and the full 12.50 as balance.
    w.dtpPayDate->clear();
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(dm.DB.scalar("SELECT Term FROM AccountsReceivable").toString(), "F24");
    // Reads the column directly, past the window's masking, to show that the number is stored
    // sealed and not as typed.
    EXPECT_TRUE(IsSealedText(dm.DB.scalar("SELECT CardNumber FROM AccountsReceivable").toString()));

    ASSERT_EQ(w.rowCount(), 1);
    // Of 16 digits the last four stay readable behind 12 stars. The security code below shows no
    // digit at all.
    EXPECT_EQ(w.DBGrid1->item(0, 6)->text(), "************1111");
    EXPECT_EQ(w.edtCardNumber->text(), "************1111");
    EXPECT_EQ(w.edtCardSecurityCode->text(), "***");
    EXPECT_EQ(w.lblTotals->text(), "Invoiced: 12.50    Paid: 0.00    Balance: 12.50");
    w.btnReveal->click();
    EXPECT_TRUE(w.revealed());
    EXPECT_EQ(w.edtCardNumber->text(), "4111111111111111");
    w.btnReveal->click();
    EXPECT_EQ(w.edtCardNumber->text(), "************1111");

    // Edited without touching the masked fields: the card stays as it was.
    w.btnEditClick();
    // The card boxes hold stars during this edit. Save must not write them over the stored values,
    // and the reveal afterwards would show it if it did.
    w.dtpPayDate->setDate(QDate(2024, 3, 20));
    ASSERT_TRUE(w.Save());
    w.btnReveal->click();
    EXPECT_EQ(w.edtCardNumber->text(), "4111111111111111");
    EXPECT_EQ(w.edtCardSecurityCode->text(), "123");
    // Setting the payment date alone moves the whole amount to paid: 12.50 - 12.50 leaves 0.00.
    EXPECT_EQ(w.lblTotals->text(), "Invoiced: 12.50    Paid: 12.50    Balance: 0.00");

    w.btnDeleteClick();
    EXPECT_EQ(count("AccountsReceivable"), 0);
    EXPECT_EQ(w.rowCount(), 0);
}

TEST_F(RecordWindows, GradeBookShowsTheStudentsRangeAndPrintsTheReportCard) {
    // Nothing has installed templates in this folder yet, which the missing report check below
    // relies on.
    config->ReportsPath = config->DataPath + "Reports/";
    dm.DB.exec("UPDATE Students SET Name = 'Ann Lee' WHERE StudentID = 'S1'");
    // S1 has two grades, but with today in March 2024 the one from June 2026 falls outside the
    // window's range, so one row is expected.
    dm.DB.exec("INSERT INTO GradeBook (StudentID, ClassID, GradeDate, PercentGrade) VALUES "
               "('S1', 'MATH1', '2024-03-01', 91), ('S1', 'ART1', '2026-06-01', 75), ('S2', 'MATH1', '2024-03-01', 60)");
    TfrmGradeBook w(dm);
    EXPECT_EQ(w.windowTitle(), "Student Grade Book");
    EXPECT_TRUE(w.btnPreview->isEnabled());
    EXPECT_TRUE(w.btnPrint->isEnabled());
    EXPECT_EQ(w.btnPreview->toolTip(), "Print Preview Report Card");
    EXPECT_EQ(w.btnPrint->toolTip(), "Print Report Card");
    EXPECT_TRUE(w.editable());
    w.cboStudent->choose("S1");
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 1);
    w.cboStudent->choose("S2");
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 1);

    // A second prompter over the fixture's own. It starts without boxes, so the checks below count
    // only what the report buttons bring up.
    qvtest::PrompterScope prompter;
    // Each entry pairs the number of prepared pages with true for a preview or false for a print.
    QList<std::pair<int, bool>> shown; // rows on the card, preview or print
    // Replaces the real output, so the test sees what would be shown or printed without a preview
    // window or a printer.
    w.showCard = [&](const PreparedReport& pages, bool preview) {
        EXPECT_FALSE(pages.pages.empty());
        shown.append({int(pages.pages.size()), preview});
    };
    // Without a printer nothing happens at all.
    w.hasPrinter = [] { return false; };
    w.btnPreview->click();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(prompter->boxes().isEmpty());

    w.hasPrinter = [] { return true; };
    // No template in the report folder yet.
    w.cboStudent->choose("S1");
    w.btnPreview->click();
    ASSERT_EQ(prompter->texts().size(), 1);
    EXPECT_TRUE(prompter->texts().first().startsWith("Missing report file:")) << prompter->texts().first().toStdString();
    EXPECT_TRUE(shown.isEmpty());

    InstallStarterReports(config->ReportsPath);
    w.btnPreview->click();
    w.btnPrint->click();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].second);
    EXPECT_FALSE(shown[1].second);

    // A key that is not in the list is refused with the Part's words.
    w.cboStudent->choose("NOBODY");
    // The refusal comes before any page is prepared for output, so the count stays at the two
    // cards above.
    w.btnPrint->click();
    EXPECT_EQ(prompter->texts().last(), "NOBODY is not a valid student.");
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(RecordWindows, ALargeSchoolsStudentBoxSearchesInsteadOfListingEveryone) {
    {
        // One transaction around all the inserts saves a commit for each row. It is committed
        // before the window is built, because the window decides between listing and searching
        // from the students it finds.
        TransactionGuard tx(dm.DB);
        // Five more than the box will list, besides the two seeded students. IDs are padded to
        // five digits, so i = 42 becomes X00042.
        for (int i = 0; i < TStudentSelector::ListAllLimit + 5; ++i)
            dm.DB.exec("INSERT INTO Students (StudentID, Name) VALUES (?, ?)",
                       {QString("X%1").arg(i, 5, 10, QChar('0')), QString("Pupil %1").arg(i)});
        tx.commit();
    }
    TfrmAccountsReceivable w(dm);
    EXPECT_TRUE(w.cboStudent->searching());
    EXPECT_EQ(w.cboStudent->count(), 0);
    w.cboStudent->findMatches("pupil 99");
    // The search ignores case. The count holds while ListAllLimit is between 995 and 9895: below
    // that 999 is not inserted, above it Pupil 9900 would match as well.
    EXPECT_EQ(w.cboStudent->matches().size(), 11); // 99 and 990..999
    w.cboStudent->findMatches("X");
    // All the IDs inserted here contain X, so the cap on matches decides the count.
    EXPECT_EQ(w.cboStudent->matches().size(), TStudentSelector::MatchLimit);
    EXPECT_TRUE(w.cboStudent->isListed("X00042"));
    EXPECT_FALSE(w.cboStudent->isListed("nobody"));
}

} // namespace
