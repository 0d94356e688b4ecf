// The Import Text Wizard driven page by page as a person would: proposals from the file, the
// arrangement grid's pop-up and dragging, Finish, Check only, and the data manager's command.
#include "configscope.h"
#include "core/datamanager/dataviews.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/session/opendatabase.h"
#include "scriptedprompter.h"
#include "ui/datamanager/fImportCsv.h"
#include "ui/datamanager/fTables.h"
#include "ui/datamanager/importgrid.h"
#include "ui/dbkit/tablegrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Steps a TfrmImportCSV through its four pages and compares the Students table before and after
// Finish or Check only. The file's bytes give the delimiter and format proposals, the arrangement
// model pairs each column with a field, and Finish writes the rows. The tests share one stored
// student, S0, who shows that imports add to the table and who supplies a key to clash with. A
// file has to be loaded, and the first-row box ticked where it has names, before the arrangement
// page is reached.
class ImportWizard : public ::testing::Test {
protected:
    void SetUp() override {
        CreateBlankDataFolder(config->DataPath);
        OpenDatabase(dm);
        // S0 is the existing row seen in each expected result, and its key is the one the bad file
        // repeats.
        dm.DB.exec("INSERT INTO Students (StudentID, Name, Priority) VALUES ('S0', 'Old', 0)");
    }
    // Writes the bytes unchanged, so delimiters and line ends are exactly those the test gives.
    // The file closes on return, before the wizard reads it.
    QString file(const char* name, const QByteArray& bytes) {
        const QString path = config.root() + QString::fromLatin1(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Puts the table in one string, as "S1:Ann:" with key, name and birth date. COALESCE is needed
    // because joining a NULL with || gives NULL, and group_concat would then drop the whole
    // student. The inner query sorts by key.
    QString students() {
        return dm.DB
            .scalar("SELECT group_concat(StudentID || ':' || COALESCE(Name, '') || ':' || "
                    "COALESCE(BirthDate, ''), ' ') FROM (SELECT * FROM Students ORDER BY StudentID)")
            .toString();
    }
    // Next through the delimiter and formats pages, then the table.
    static void toArrangement(TfrmImportCSV& w, const char* table) {
        w.btnNext->click();
        w.btnNext->click();
        // An exact match keeps a table whose name merely contains the text from being chosen.
        const auto items = w.lstTables->findItems(QString::fromLatin1(table), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        w.lstTables->setCurrentItem(items.first());
        w.btnNext->click();
        // An ASSERT in a helper leaves only the helper, so a caller goes on after a failure here.
        ASSERT_EQ(w.PageControl1->currentIndex(), 3);
    }
    // Each header has two lines, the name from the file and, after an arrow, the field the column
    // goes to.
    static QStringList headers(const TfrmImportCSV& w) {
        QStringList out;
        for (int c = 0; c < w.arrangement()->columnCount(); ++c)
            out << w.arrangement()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }

    qvtest::ConfigScope config;
    qvtest::PrompterScope prompts;
    TDM dm;
};

} // namespace

TEST_F(ImportWizard, ProposesDelimiterAndFormatsFromTheFile) {
    TfrmImportCSV w(dm);
    EXPECT_EQ(w.windowTitle(), "Import Text Wizard");
    QByteArray text = "ID\tName, first\tBorn\tAt\n";
    for (int i = 0; i < 30; ++i)
        text += "S" + QByteArray::number(i) + "\tA, B\t02/03/2010\t9:30 PM\n";
    // 02/03/2010 fits both day-first and month-first, while 13/02/2010 fits day-first only. This
    // row comes after the 25 previewed ones, so the DMY proposal has to come from reading further
    // than the preview.
    text += "S99\tC\t13/02/2010\t10:15 PM\n";
    ASSERT_TRUE(w.loadFile(file("t.csv", text)));
    EXPECT_EQ(w.rgDelimiter->checkedId(), 0); // Tab, though commas occur
    EXPECT_EQ(w.cboDateOrder->currentText(), "DMY");
    // The PM suffix is recognised, so the proposed time format ends in "ampm".
    EXPECT_EQ(w.edtTimeFormat->text(), "h:m ampm");
    EXPECT_EQ(w.edtDateDelimiter->text(), "/");
    // The file has 32 lines, the names included, but the preview stops at 25.
    EXPECT_EQ(w.grdPreview->model()->rowCount(), 25);
    EXPECT_EQ(w.grdPreview->model()->columnCount(), 4);
    // Until the box is ticked, the line of names counts as data and is preview row 0.
    EXPECT_EQ(w.grdPreview->model()->index(0, 1).data().toString(), "Name, first");
    w.chkFirstRow->setChecked(true);
    EXPECT_EQ(w.grdPreview->model()->index(0, 1).data().toString(), "A, B");
    // Each line holds one comma, as in "A, B", so splitting there gives two columns with the tabs
    // left inside them.
    w.rgDelimiter->button(2)->click(); // Comma
    EXPECT_EQ(w.grdPreview->model()->columnCount(), 2);
    // The first page has nothing to go back to, and without a table there is nothing to check or
    // import yet.
    EXPECT_FALSE(w.btnBack->isEnabled());
    EXPECT_FALSE(w.btnFinish->isEnabled());
    EXPECT_FALSE(w.btnCheck->isEnabled());

    // Leaving the formats page builds the format texts.
    w.btnNext->click();
    w.cboDateOrder->setCurrentText("MDY");
    w.edtDateDelimiter->setText("-");
    w.chkFourDigitYears->setChecked(true);
    w.chkLeadingZerosDates->setChecked(true);
    w.edtTimeFormat->setText("h:m:s");
    w.edtTimeDelimiter->setText(".");
    w.chkLeadingZerosTimes->setChecked(true);
    w.btnNext->click();
    // Month first, a dash, leading zeros and four-digit years combine to "mm-dd-yyyy". In the same
    // way "h:m:s" with a dot and leading zeros becomes "hh.mm.ss".
    EXPECT_EQ(w.engineDateFormat(), "mm-dd-yyyy");
    EXPECT_EQ(w.engineTimeFormat(), "hh.mm.ss");
    // Next on the table page needs a table.
    w.btnNext->click();
    // Page 2 stays because no table is selected.
    EXPECT_EQ(w.PageControl1->currentIndex(), 2);
    EXPECT_EQ(w.lstTables->count(), 23);
    EXPECT_EQ(w.lstTables->item(0)->text(), "AccountsReceivable");
}

TEST_F(ImportWizard, ArrangedColumnsAreImportedInOneGo) {
    TfrmImportCSV w(dm);
    // The file uses semicolons and has one inside quotes, so "Bo; Jr" has to stay a single value.
    ASSERT_TRUE(w.loadFile(
        file("s.csv", "Extra;Name;Born;StudentID\r\nx;Ann;13.02.2001;S1\r\ny;\"Bo; Jr\";02.03.2001;S2\r\n")));
    // Ticked before the arrangement page, because the names in the headers come from this row.
    w.chkFirstRow->setChecked(true);
    toArrangement(w, "Students");
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 1); // the table's rows above the file's
    // Names that are not all fields are captions: the columns go by position.
    EXPECT_EQ(headers(w), QStringList({"Extra\n→ StudentID", "Name\n→ Name", "Born\n→ Classifications",
                                       "StudentID\n→ Phone"}));

    // Extra and Born go; then every name is a field and the columns go by name.
    w.grdArrange->setCurrentIndex(w.arrangement()->index(0, 0));
    w.DeleteColumn1->trigger();
    // Deleting Extra moved Born from column 2 to column 1, so index 1 is now Born.
    w.grdArrange->setCurrentIndex(w.arrangement()->index(0, 1));
    w.DeleteColumn1->trigger();
    // The remaining names are both fields, so Name no longer goes to the first field by position
    // but to the field of its own name.
    EXPECT_EQ(headers(w), QStringList({"Name\n→ Name", "StudentID\n→ StudentID"}));
    w.grdArrange->setCurrentIndex(w.arrangement()->index(0, 1));
    w.InsertAfter1->trigger(); // an empty column at the end
    EXPECT_EQ(w.arrangement()->columnCount(), 3);
    EXPECT_EQ(w.arrangement()->index(1, 2).data().toString(), "");
    // Dragging a header normally changes only the view. The model has to take over the new order,
    // as names() and the cell below show.
    w.grdArrange->horizontalHeader()->moveSection(1, 0); // drag StudentID in front of Name
    EXPECT_EQ(w.arrangement()->names(), QStringList({"StudentID", "Name", ""}));
    EXPECT_EQ(w.arrangement()->index(0, 0).data().toString(), "S1");

    w.btnFinish->click();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join("\n").toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The birth dates stay empty because Born was deleted, and the inserted empty column adds
    // nothing.
    EXPECT_EQ(students(), "S0:Old: S1:Ann: S2:Bo; Jr:");
}

TEST_F(ImportWizard, ColumnsByPositionThenFinishAndTheDataManagerShowsThem) {
    TfrmImportCSV w(dm);
    // There is no line of names here, so the box stays unticked and both lines are data.
    ASSERT_TRUE(w.loadFile(file("s.csv", "Ann,S1\n\"Bo, Jr\",S2\n")));
    toArrangement(w, "Students");
    // Without names the columns go to the fields in table order: drag the keys to the front.
    EXPECT_EQ(headers(w), QStringList({"\n→ StudentID", "\n→ Name"}));
    w.grdArrange->horizontalHeader()->moveSection(1, 0);
    // The headers read the same after the drag because the fields go by position; the data has
    // moved, as the S1 in column 0 shows.
    EXPECT_EQ(headers(w), QStringList({"\n→ StudentID", "\n→ Name"}));
    EXPECT_EQ(w.arrangement()->index(0, 0).data().toString(), "S1");
    w.btnFinish->click();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join("\n").toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(students(), "S0:Old: S1:Ann: S2:Bo, Jr:");
}

// One file holds a good row, a row with two faults and a row whose key exists. Check only has to
// list all the faults, while Finish stops at the first and keeps nothing.
TEST_F(ImportWizard, ABadRowStopsTheImportAndCheckOnlyListsEveryProblem) {
    TfrmImportCSV w(dm);
    ASSERT_TRUE(
        w.loadFile(file("s.csv", "StudentID,Grade,BirthDate\nS1,9,2001-02-03\nS2,ten,2001-02-30\nS0,8,\n")));
    w.chkFirstRow->setChecked(true);
    toArrangement(w, "Students");

    QString listed;
    // The results open in a modal window, so its text has to be read, and the window closed, from
    // inside its own loop.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), "frmCheckResults");
        listed = d->findChild<QPlainTextEdit*>("memProblems")->toPlainText();
        d->accept();
    });
    w.btnCheck->click();
    EXPECT_EQ(
        listed,
        "Line 3, column 2 (Grade): \"ten\" is not a whole number\n"
        "Line 3, column 3 (BirthDate): \"2001-02-30\" is not a date\n"
        "Line 4, column 1 (StudentID): Key violation: table 'Students' already has a row with this key");
    EXPECT_EQ(students(), "S0:Old:");

    w.btnFinish->click();
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_EQ(prompts->boxes().first().caption, "Stop");
    EXPECT_EQ(prompts->texts().first(),
              "Line 3, column 2 (Grade): \"ten\" is not a whole number\nNothing was imported.");
    // Still 0, so the failed import has not accepted the wizard.
    EXPECT_EQ(w.result(), 0);
    // S1 is valid and stands before the faulty row, yet it is missing: an import is kept whole or
    // not at all.
    EXPECT_EQ(students(), "S0:Old:");

    // A clean file: Check only says so and writes nothing.
    TfrmImportCSV clean(dm);
    ASSERT_TRUE(clean.loadFile(file("c.csv", "StudentID\nS5\n")));
    clean.chkFirstRow->setChecked(true);
    toArrangement(clean, "Students");
    // Removes the "Stop" box of the failed Finish, so the message below stands alone.
    prompts->clear();
    clean.btnCheck->click();
    // With no faults, the result is a plain message and no window with a list; the count leaves
    // out the line of names.
    EXPECT_EQ(prompts->texts(), QStringList{"No problems found; 1 records can be imported."});
    EXPECT_EQ(students(), "S0:Old:");
}

TEST_F(ImportWizard, OpenedFromTheDataManagerInTheDataFolder) {
    TfrmTables tables(dm);
    tables.PageControl1->setCurrentIndex(0);
    ASSERT_TRUE(tables.ImportCSVFile1->isEnabled());
    // Written to the test root and not to the data folder, so the folder the dialog starts in is a
    // finding of its own.
    const QString path = file("dm.csv", "StudentID,Name\nS7,Gus\n");
    QString shownFolder;
    bool cancelled = false;
    // The file dialog, then the wizard: Next to the table page, Students, Next, Finish.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
        // Queued after the file dialog has been accepted, so it fires in the wizard's event loop.
        // The captured variables belong to the test, which is still waiting in trigger().
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TfrmImportCSV*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            w->chkFirstRow->setChecked(true);
            toArrangement(*w, "Students");
            w->btnFinish->click();
            // A successful Finish hides the wizard; had it stayed open, this would be true.
            cancelled = w->isVisible();
        });
    });
    tables.ImportCSVFile1->trigger();
    EXPECT_EQ(shownFolder, QDir(config->DataPath).absolutePath());
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(students(), "S0:Old: S7:Gus:");

    // Cancelling the file choice ends the wizard at once.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    // The caller gets a result of its own for a cancelled file choice, before any wizard page is
    // shown.
    EXPECT_EQ(ShowImportCsv(dm, &tables, config->DataPath), TfrmImportCSV::Abort);
}
