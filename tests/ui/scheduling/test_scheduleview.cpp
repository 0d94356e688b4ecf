/*
 * Drives the weekly schedule view, and the main window's timetable, against a temporary data
 * folder holding a few class times and classes. The fixture puts the configuration in place first,
 * then the data module, then a view that fills a planner widget. Tests change the shared filter
 * object or the tables, refresh, and read the result back from the planner's model, the exported
 * grid and the recorded message boxes. Status texts and the delete permission arrive through
 * signals, so a test sees the value last sent.
 */
#include "configscope.h"
#include "schoolfixture.h"
#include "scriptedprompter.h"

#include "core/common/clock.h"
#include "core/datastore/datamodule.h"
#include "core/scheduling/schedule.h"
#include "core/security/secure.h"
#include "ui/scheduling/plannerwidget.h"
#include "ui/scheduling/scheduleview.h"
#include "ui/shell/fMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTableWidget>
#include <QTimer>

namespace {

// A main window on a data folder with two class times, a break and three classes.
class ScheduleView : public qvtest::SchoolTest {
protected:
    void SetUp() override {
        SchoolTest::SetUp();
        // The fixed date makes Monday's column today's, and it lies between 2024-01-08 and
        // 2024-05-31, the term dates one test relies on to find the current term.
        qv::Clock::set(QDateTime(QDate(2024, 3, 4), QTime(9, 0))); // a Monday
        config.reset(new qvtest::ConfigScope(configPaths(), true));
        (*config)->DaysOfWeek = "Mo,Tu,We";
        (*config)->Schedule = std::make_shared<qv::TSchedule>();
        dm = std::make_unique<qv::TDM>();
        dm->connectTo(folder.path());
        addTime("08:00", "09:00");
        addTime("09:00", "10:00");
        // A break yields no class block. The planner shows it as one background item per day, so
        // three days give three items.
        addTime("10:00", "10:30", {}, true, "Recess");
        // Meeting on two days gives MATH two blocks. It is the one class with a description, which
        // the grid prints in place of the class name.
        addClass("MATH", "Mo,We", "08:00", "09:00", "B12", 255, {}, "Algebra I");
        addClass("ART", "Tu", "09:00", "10:00", "A1");
        addClass("GYM", "We", "09:00", "10:00", "G1");
        addStudent("S1");
        enroll("S1", "ART");
        view = new TScheduleView(&planner, &planner);
        // Connected before the first refresh so that the first texts are caught. The lambdas use
        // the fixture, which is why TearDown deletes the view while the fixture's members still
        // exist.
        QObject::connect(view, &TScheduleView::statusPanelChanged,
                         [this](int panel, const QString& text) { panels[panel] = text; });
        QObject::connect(view, &TScheduleView::deleteClassAllowedChanged,
                         [this](bool allowed) { deleteAllowed = allowed; });
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the view goes while its planner, the data
        // module and the configuration are still there.
        delete view;
        dm.reset();
        config.reset();
        qv::Clock::reset();
        SchoolTest::TearDown();
    }
    // Keeps the paths under the scratch folder but points DataPath at the folder where the
    // fixture's rows are written.
    qv::ConfigPaths configPaths() {
        qv::ConfigPaths p = qvtest::configPathsUnder(root.path());
        p.DataPath = folder.path();
        return p;
    }
    // Returns the live object, not a copy, so a change made through it counts at the next refresh.
    qv::TSchedule& filter() { return *(*config)->Schedule; }

    // Rebuilds days, times and classes, with the classes placed last. After a change to the filter
    // alone, the tests call just RefreshSchedule.
    void refreshAll() {
        view->LoadGrid();
        view->RefreshGrid();
        view->UpdateTimes();
        view->RefreshSchedule();
    }
    // Lists class blocks as key@day, leaving out background items such as breaks; MATH on "Mo,We"
    // gives MATH@Mo and MATH@We. Sorting makes the comparison independent of the order of
    // placement.
    QStringList classBlocks() {
        QStringList keys;
        for (const qv::PlannerItem& it : planner.model().items())
            if (!it.background) keys << it.key + "@" + planner.model().days()[it.day].caption;
        keys.sort();
        return keys;
    }

    qvtest::TempFolder root;
    qvtest::PrompterScope prompter;
    // Held by pointer so that SetUp and TearDown decide its lifetime; the configuration itself is
    // reached with (*config)->.
    std::unique_ptr<qvtest::ConfigScope> config;
    std::unique_ptr<qv::TDM> dm;
    TPlannerWidget planner;
    TScheduleView* view = nullptr;
    // The last text sent for each panel: 0 describes the filter, 1 the term, 2 the login. The
    // index is not checked, so it must stay within 0 to 2.
    QString panels[3];
    bool deleteAllowed = false;
};

} // namespace

TEST_F(ScheduleView, FillsThePlannerAndTheStatusBar) {
    // The stored term is 'Fall', so the four blocks below show that case is ignored in the match,
    // while the panel repeats the filter's own spelling.
    filter().TermFilter = "FALL";
    filter().Filter.clear();
    db->exec("UPDATE Classes SET Term = 'Fall'");
    refreshAll();
    EXPECT_TRUE(prompter->boxes().isEmpty()) << prompter->texts().join("|").toStdString();
    const qv::PlannerModel& m = planner.model();
    ASSERT_EQ(m.dayCount(), 3);
    EXPECT_TRUE(m.days()[0].today);
    // Two class times and the break make three rows.
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(classBlocks(), QStringList({"ART@Tu", "GYM@We", "MATH@Mo", "MATH@We"}));
    EXPECT_EQ(panels[1], "Term: FALL");
    EXPECT_EQ(panels[2], "");
    EXPECT_TRUE(deleteAllowed);
    // Null means that no busy cursor is left on after the refresh.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A student's filter shows the student's classes; a non-administrator may still delete then.
    filter().Filter = qv::TSchedule::StudentExpression("S1");
    filter().StudentFilter = "S1";
    (*config)->IsAdministrator = false;
    (*config)->Secure = std::make_shared<qv::TSecure>();
    (*config)->Secure->Enabled = true;
    (*config)->Secure->LoginID = "S1";
    view->RefreshSchedule();
    EXPECT_EQ(panels[2], "S1");
    EXPECT_EQ(classBlocks(), QStringList({"ART@Tu"}));
    EXPECT_EQ(panels[0], "Student: S1 ");
    EXPECT_TRUE(deleteAllowed);
    // Filter still selects S1's classes. Clearing StudentFilter alone takes the right to delete
    // away from the non-administrator.
    filter().StudentFilter.clear();
    view->RefreshSchedule();
    EXPECT_FALSE(deleteAllowed);

    // Show all classes: every class, the filter's white.
    view->setShowAllClasses(true);
    filter().StudentFilter = "S1";
    view->RefreshSchedule();
    EXPECT_EQ(classBlocks().size(), 4);
}

TEST_F(ScheduleView, WarnsWithoutClassTimes) {
    db->exec("DELETE FROM ClassTimes");
    refreshAll();
    // The break is a row of the same table, so it goes too and the planner keeps no rows.
    EXPECT_TRUE(prompter->saw("No class times have been setup."));
    EXPECT_EQ(planner.model().rowCount(), 0);
}

TEST_F(ScheduleView, ARejectedFilterIsReportedAndLeavesNoClassBlocks) {
    filter().Filter = "NoSuchColumn = 1";
    filter().SQLFilter = filter().Filter;
    refreshAll();
    // The refresh runs four steps, yet the bad condition is reported once.
    ASSERT_EQ(prompter->boxes().size(), 1);
    EXPECT_EQ(prompter->boxes()[0].icon, qv::MsgIcon::Error);
    EXPECT_TRUE(classBlocks().isEmpty());
    EXPECT_GT(planner.model().itemCount(), 0); // the breaks stay
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The status bar does not pretend the view is filtered.
    EXPECT_EQ(panels[0], "Filter not applied: SQL: NoSuchColumn = 1 ");

    // The grid places nothing rather than every class, and keeps the condition to be mended.
    const qv::GridFillResult r = view->FillScheduleGrid();
    EXPECT_TRUE(r.filterRejected);
    EXPECT_EQ(filter().SQLFilter, "NoSuchColumn = 1");
    // Row 1 is the 08:00 class time and column 2 is Monday, where MATH would stand if the
    // condition were ignored.
    EXPECT_EQ(view->grid().cell(1, 2), "");
    // So does the export: a message, and no file that would pass for the filtered schedule.
    const QString file = root.file("week.csv");
    EXPECT_FALSE(view->ExportScheduleToCsv(file));
    EXPECT_FALSE(QFile::exists(file));
    // Boxes add up over the test: one from the refresh and one from the export, none from filling
    // the grid in between.
    ASSERT_EQ(prompter->boxes().size(), 2);
    EXPECT_TRUE(prompter->boxes()[1].text.contains("cannot be applied"))
        << prompter->boxes()[1].text.toStdString();

    // A condition the dialog accepts with a trailing comment is applied, not rejected.
    filter().Filter = filter().SQLFilter = "Room = 'A1' -- the art room";
    // An SQL "--" comment runs to the end of its line, so it would swallow whatever the query puts
    // after the condition on that line.
    view->RefreshSchedule();
    EXPECT_EQ(prompter->boxes().size(), 2);
    EXPECT_EQ(classBlocks(), QStringList({"ART@Tu"}));
    EXPECT_EQ(panels[0], "SQL: Room = 'A1' -- the art room ");
}

TEST_F(ScheduleView, WithoutDaysOfTheWeekItSaysSo) {
    (*config)->DaysOfWeek = "";
    refreshAll();
    EXPECT_TRUE(prompter->saw("No days of the week are set up")) << prompter->texts().join("|").toStdString();
    EXPECT_EQ(planner.model().dayCount(), 0);
}

TEST_F(ScheduleView, ANewUserStartsOnTheCurrentTermWithAHint) {
    db->exec("UPDATE Classes SET Term = 'Fall', StartDate = '2024-01-08', EndDate = '2024-05-31'");
    // Moves GYM alone to a term that has not begun on the test date, so Fall is the current term
    // and GYM must drop out.
    db->exec("UPDATE Classes SET Term = 'Spring', StartDate = '2024-06-03', EndDate = '2024-08-30' "
             "WHERE Class = 'GYM'");
    // With this flag set the refresh picks the term itself, then clears the flag so that it does
    // so once.
    filter().NeverStored = true;
    refreshAll();
    EXPECT_EQ(filter().TermFilter, "Fall");
    EXPECT_FALSE(filter().NeverStored);
    EXPECT_EQ(classBlocks(), QStringList({"ART@Tu", "MATH@Mo", "MATH@We"}));
    EXPECT_EQ(panels[1], "Term: Fall");
    EXPECT_TRUE(panels[0].contains("Filters")) << panels[0].toStdString();

    // A user who chose all terms keeps that choice.
    filter().TermFilter.clear();
    // NeverStored is false by now, so the empty term counts as a choice and GYM comes back.
    view->RefreshSchedule();
    EXPECT_EQ(classBlocks().size(), 4);
}

TEST_F(ScheduleView, ExportsTheGridAsCsv) {
    refreshAll();
    const QString file = root.file("week.csv");
    ASSERT_TRUE(view->ExportScheduleToCsv(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(f.readAll());
    // The two empty headings stand above the columns that precede the days. Fields are quoted and
    // lines end in CRLF.
    EXPECT_TRUE(csv.startsWith("\"\",\"\",\"Mo\",\"Tu\",\"We\"\r\n")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("\"Algebra I Rm: B12\",\"\",\"Algebra I Rm: B12\"\r\n")) << csv.toStdString();
    // The break's label stands once, under the first day, and its row closes the file without a
    // further line.
    EXPECT_TRUE(csv.endsWith("\"Recess\",\"\",\"\"\r\n")) << csv.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The folder does not exist, so the file cannot be created. The failure must show one box and
    // also leave no busy cursor.
    EXPECT_FALSE(view->ExportScheduleToCsv(root.file("no/such/folder/week.csv")));
    ASSERT_EQ(prompter->boxes().size(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ScheduleView, MainWindowTimetable) {
    TfrmMain w;
    w.RefreshControls();
    EXPECT_EQ(w.Planner1->model().dayCount(), 3);
    int classes = 0;
    for (const qv::PlannerItem& it : w.Planner1->model().items())
        classes += it.background ? 0 : 1;
    EXPECT_EQ(classes, 4);
    // One heading row and three time rows; two leading columns and three days.
    EXPECT_EQ(w.StringAlignGrid1->rowCount(), 4);
    EXPECT_EQ(w.StringAlignGrid1->columnCount(), 5);
    EXPECT_EQ(w.StringAlignGrid1->item(0, 2)->text(), "Mo");
    EXPECT_EQ(w.statusPanel(1), "Term: ");

    // "Show All Classes" follows its check mark.
    filter().Filter = qv::TSchedule::RoomExpression("A1");
    filter().RoomFilter = "A1";
    w.RefreshSchedule();
    EXPECT_EQ(w.Planner1->model().itemCount(), 3 + 1); // three breaks, ART
    w.ShowAllClasses1->setChecked(true);
    w.RefreshSchedule();
    EXPECT_EQ(w.Planner1->model().itemCount(), 3 + 4);

    // "&Export Schedule to CSV": the file chosen in the save dialog gets the grid of the filter.
    const QString file = root.file("room.csv");
    // The command blocks inside the save dialog's own event loop, so the answer has to be queued
    // beforehand. The zero timer fires once that loop runs.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(file);
        // QFileDialog::accept is protected but QDialog::accept is public. The call is virtual, so
        // the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(w.runCommand(w.ExportScheduletoCSV1));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(f.readAll());
    // ART has no description, so its name is printed. "Show All Classes" is still checked here,
    // yet the export keeps to the room.
    EXPECT_TRUE(csv.contains("\"ART Rm: A1\"")) << csv.toStdString();
    EXPECT_FALSE(csv.contains("Algebra")) << csv.toStdString();
}
