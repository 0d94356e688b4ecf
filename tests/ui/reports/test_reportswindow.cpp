/*
 * Drives the reports window over a small school and a folder of starter reports on disk. Previews
 * go to a list in the fixture instead of a second window, so tests can read the prepared pages,
 * while questions and warnings are caught by a scripted prompter. The tests cover the tree, the
 * filter controls, the messages for missing or broken input, and the rule that choices made here
 * leave the main schedule filter alone. The preview window itself is tried last, on a report
 * caught this way.
 */
#include "core/config/config.h"
#include "core/reports/starterreports.h"
#include "core/scheduling/schedule.h"
#include "enrollfixture.h"
#include "scriptedprompter.h"
#include "ui/reports/fReportPreview.h"
#include "ui/reports/fReports.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qv;

namespace {

class ReportsWindow : public qvtest::EnrollTest {
protected:
    // The two classes differ in term, day and student: S1 is in M1 (F25) and S2 in A1 (S26). A
    // report narrowed to one class must therefore show one student and not the other.
    void SetUp() override {
        EnrollTest::SetUp();
        addClass({.key = "M1", .term = "F25", .days = "Mo"});
        addClass({.key = "A1", .term = "S26", .days = "Tu"});
        addStudent("S1");
        addStudent("S2");
        sql("INSERT INTO Terms (TermID, Description) VALUES ('F25', 'Fall'), ('S26', 'Spring')");
        enroll("S1", "M1");
        enroll("S2", "A1");
        // The trailing slash matters: file names are appended directly to this string, and the
        // tree test chops one character to get the folder's name.
        reports = cfg->DataPath + "Reports/";
        cfg->ReportsPath = reports;
        ASSERT_EQ(InstallStarterReports(reports), "");
        // The hidden folder and the text file below are there to be left out of the tree; the
        // copied report in Extra must appear.
        QDir(reports).mkpath("Extra/.hidden");
        QFile::copy(reports + "Class roster.fr3", reports + "Extra/Roster copy.fr3");
        QFile note(reports + "notes.txt");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    }
    std::unique_ptr<TfrmReports> open() {
        auto w = std::make_unique<TfrmReports>(*dm, *cfg);
        // The callback captures the fixture and stores a copy of the report, so the window must
        // not outlive the fixture.
        w->showPreview = [this](const PreparedReport& r) { shown.push_back(r); };
        w->show();
        return w;
    }
    // Searches all levels for the exact text and returns the first hit, or null when there is
    // none.
    static QTreeWidgetItem* find(QTreeWidget* tree, const QString& text) {
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    QString reports;
    qvtest::PrompterScope prompter;
    std::vector<PreparedReport> shown;
};

TEST_F(ReportsWindow, TreeHidesProgramTemplatesAndOtherFilesAndKeepsFolders) {
    auto w = open();
    QTreeWidget* tree = w->tvReports;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QDir::toNativeSeparators(reports.chopped(1)));
    EXPECT_TRUE(root->isExpanded());
    QStringList names;
    for (int i = 0; i < root->childCount(); ++i) names << root->child(i)->text(0);
    EXPECT_EQ(names, (QStringList{"Attendance summary", "Class roster", "Enrollment by class", "Extra", "Instructor load",
                                  "Instructor schedule", "Invoices due", "Room schedule", "Student schedule"}));
    QTreeWidgetItem* extra = find(tree, "Extra");
    // One child proves that .hidden was skipped as well as that the copied report was found.
    ASSERT_EQ(extra->childCount(), 1);
    EXPECT_EQ(extra->child(0)->text(0), "Roster copy");
}

TEST_F(ReportsWindow, SelectingAReportEnablesItsListsAndPreviewRunsIt) {
    auto w = open();
    w->tvReports->setCurrentItem(find(w->tvReports, "Class roster"));
    EXPECT_TRUE(w->cboStudent->isEnabled());
    EXPECT_TRUE(w->cboClass->isEnabled());
    EXPECT_FALSE(w->cboInstructor->isEnabled()) << "a StudentClasses statement";
    EXPECT_FALSE(w->cboRoom->isEnabled());
    // Choosing A1 also moves the term to S26, so the two filters cannot contradict each other.
    w->cboClass->setCurrentText("A1");
    EXPECT_EQ(w->cboTerm->currentText(), "S26") << "the class's term";
    w->bitbtnPreview->click();
    ASSERT_EQ(shown.size(), 1u);
    QStringList texts;
    for (const PreparedItem& i : shown[0].pages[0].items) texts << i.text;
    EXPECT_TRUE(texts.contains("A1"));
    EXPECT_TRUE(texts.contains("S2"));
    EXPECT_FALSE(texts.contains("S1"));

    w->tvReports->setCurrentItem(find(w->tvReports, "Room schedule"));
    EXPECT_TRUE(w->cboRoom->isEnabled());
    EXPECT_TRUE(w->cboInstructor->isEnabled());
}

TEST_F(ReportsWindow, MessagesOfThePart) {
    auto w = open();
    // The root item is the folder itself, not a report, so Preview has nothing to run.
    w->tvReports->setCurrentItem(w->tvReports->topLevelItem(0));
    w->bitbtnPreview->click();
    EXPECT_TRUE(prompter->saw("You must select a report first."));
    w->tvReports->setCurrentItem(find(w->tvReports, "Invoices due"));
    // An unfinished comparison is refused before a report is prepared, which is why shown stays
    // empty.
    w->memSQL->setPlainText("Nonsense >");
    w->bitbtnPreview->click();
    EXPECT_TRUE(prompter->saw(" is not valid SQL.")) << prompter->texts().join('|').toStdString();
    EXPECT_TRUE(shown.empty());
    // The file goes after the tree was filled, so the selected item now points at a path that no
    // longer exists.
    QFile::remove(reports + "Invoices due.fr3");
    // The bad SQL has to be cleared first, or its message would come up again in place of the
    // missing file.
    w->memSQL->clear();
    w->bitbtnPreview->click();
    EXPECT_TRUE(prompter->saw("Missing report file:"));
    // A broken template goes to the status bar.
    QFile broken(reports + "Class roster.fr3");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    w->tvReports->setCurrentItem(find(w->tvReports, "Class roster"));
    EXPECT_TRUE(w->runReport(reports + "Class roster.fr3", false) == false);
    EXPECT_TRUE(w->StatusBar1->currentMessage().contains("cannot be read")) << w->StatusBar1->currentMessage().toStdString();
    // An empty folder: nothing to print.
    for (const QString& f : QDir(reports).entryList(QDir::Files)) QFile::remove(reports + f);
    QDir(reports + "Extra").removeRecursively();
    // The tree is read again from the now empty folder, so Print and Edit find no report in it.
    w->RefreshReportsList1->trigger();
    w->bitbtnPrint->click();
    EXPECT_TRUE(prompter->saw("There are no reports to print."));
    w->btnEdit->click();
    EXPECT_TRUE(prompter->saw("There are no reports to edit."));
}

TEST_F(ReportsWindow, MissingFolderOffersTheDataFoldersReports) {
    cfg->ReportsPath = cfg->DataPath + "Gone/";
    // The answer must be in place before open(), because the question comes up while the window is
    // being opened.
    prompter->answer(BtnYes, "does not exist. Use default folder?");
    auto w = open();
    // Both paths are cleaned so that a trailing slash does not count as a difference.
    EXPECT_EQ(QDir::cleanPath(cfg->ReportsPath), QDir::cleanPath(reports));
    EXPECT_EQ(w->tvReports->topLevelItemCount(), 1);
}

TEST_F(ReportsWindow, FilterChoicesAreNotWrittenBackToTheMainScheduleFilter) {
    cfg->Schedule = std::make_shared<TSchedule>(cfg->UserIniPath);
    TSchedule& main = *cfg->Schedule;
    main.TermFilter = "F25";
    main.ClassFilter = "M1";
    main.Filter = TSchedule::ClassExpression("M1");
    main.DateFilterType = 0;
    main.Save();
    QFile ini(cfg->UserIniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The saved bytes are the yardstick for the end of the test: even a rewritten file with the
    // same settings in another order would fail.
    const QByteArray stored = ini.readAll();
    ini.close();
    {
        auto w = open();
        EXPECT_EQ(w->cboClass->currentText(), "M1") << "the controls start from the main filter";
        EXPECT_EQ(w->cboTerm->currentText(), "F25");
        w->tvReports->setCurrentItem(find(w->tvReports, "Class roster"));
        // A1 belongs to the other term, so this choice differs from the main filter in class and
        // term alike.
        w->cboClass->setCurrentText("A1");
        w->rbDate->setChecked(true);
        w->memSQL->setPlainText("Capacity > 0");
        w->bitbtnPreview->click();
        w->tvReports->setCurrentItem(find(w->tvReports, "Student schedule"));
        w->cboStudent->setCurrentText("S2");
        w->memSQL->clear();
        w->bitbtnPreview->click();
        ASSERT_EQ(shown.size(), 2u);
        // The window is closed by its button and then destroyed at the end of this block, so
        // anything written back on closing would show in the checks below.
        w->btnCancel->click();
    }
    EXPECT_EQ(main.TermFilter, "F25");
    EXPECT_EQ(main.ClassFilter, "M1");
    EXPECT_EQ(main.Filter, TSchedule::ClassExpression("M1"));
    EXPECT_EQ(main.DateFilterType, 0);
    EXPECT_EQ(main.StudentFilter, "");
    EXPECT_EQ(main.SQLFilter, "");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), stored) << "the user's settings file is untouched";
}

TEST_F(ReportsWindow, PreviewNavigatesAndZooms) {
    auto w = open();
    w->tvReports->setCurrentItem(find(w->tvReports, "Student schedule"));
    w->bitbtnPreview->click();
    ASSERT_EQ(shown.size(), 1u);
    // S1 and S2 are both enrolled, hence two pages, enough to test both ends of the navigation.
    ASSERT_EQ(shown[0].pageCount(), 2) << "one page per student";
    TfrmReportPreview preview(shown[0]);
    preview.show();
    EXPECT_EQ(preview.page(), 0);
    EXPECT_FALSE(preview.btnPrior->isEnabled());
    preview.btnNext->click();
    EXPECT_EQ(preview.page(), 1);
    // page() counts from 0 and the spin box from 1, so page 1 is shown as 2.
    EXPECT_EQ(preview.spnPage->value(), 2);
    EXPECT_FALSE(preview.btnNext->isEnabled());
    preview.btnFirst->click();
    EXPECT_EQ(preview.page(), 0);
    // A known starting zoom makes the result definite: one step in from 1.0 gives 1.25.
    preview.setZoom(1.0);
    preview.btnZoomIn->click();
    EXPECT_NEAR(preview.zoom(), 1.25, 1e-9);
}

} // namespace
