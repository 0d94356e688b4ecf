// The timetable's documents from the main window: the whole-school loops (printing, HTML into a
// folder, one PDF) with their progress, cancel and errors, and the single files.
#include "configscope.h"
#include "core/common/progress.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/scheduling/schedule.h"
#include "core/security/secure.h"
#include "recordinglauncher.h"
#include "scriptedprompter.h"
#include "ui/reports/scheduleexports.h"
#include "ui/scheduling/plannerwidget.h"
#include "ui/shell/fMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;

namespace {

// The comma operator makes the call run while this namespace-scope constant is initialised, before
// the tests start, so standard paths already point to the test locations when the first window is
// built.
[[maybe_unused]] const bool testPaths = (QStandardPaths::setTestModeEnabled(true), true);

// Extracts one page, counted from 1, by giving it as both the first and the last page; the final
// dash sends the text to standard output. simplified() turns line breaks and runs of spaces into
// single spaces, so a phrase is found even if the layout splits it. If the tool cannot run, the
// result is empty.
QString pdfText(const QString& file, int page) {
    QProcess p;
    p.start("pdftotext", {"-q", "-f", QString::number(page), "-l", QString::number(page), file, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Reads the number after the "Pages:" label, which is six characters long: "Pages:   3" gives 3. A
// missing or unreadable file prints no such line and gives -1, which no expected count can equal.
int pdfPages(const QString& file) {
    QProcess p;
    p.start("pdfinfo", {file});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// Cancels once the loop has done `after` students.
class CancelAfter : public Progress {
public:
    explicit CancelAfter(int after) : m_after(after) {}
    // The base class records the value first. Comparing with >= still cancels if the loop reports
    // in steps that jump over m_after.
    void setValue(int value) override {
        Progress::setValue(value);
        if (value >= m_after) cancel();
    }

private:
    int m_after;
};

// A main window on a blank data folder, with the dialogs of its exports replaced by callbacks.
// Tests set saveAs, folderChoice or the callbacks, run a menu command, and then look at the files
// and at the filter.
class ExportsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        LoadSchedule(*config);
        CreateBlankDataFolder(config->DataPath);
        config->DaysOfWeek = "Mo,Tu,We";
        dm.connectTo(config->DataPath);
        for (int h = 9; h < 11; ++h)
            dm.DB.exec("INSERT INTO ClassTimes (StartTime, EndTime, Break) VALUES (?, ?, 0)",
                       {QTime(h, 0), QTime(h + 1, 0)});
        // C1 and C3 are in room R1 and C2 is in R2, so the descriptions tell which filter was
        // used: a page for R1 holds Chemistry and Woodwork but not Geography.
        const char* classes[][4] = {
            {"C1", "Mo", "Chemistry", "R1"}, {"C2", "Tu", "Geography", "R2"}, {"C3", "We", "Woodwork", "R1"}};
        for (auto& c : classes)
            dm.DB.exec("INSERT INTO Classes (Class, Days, Description, Room, StartTime, EndTime, Capacity) "
                       "VALUES (?, ?, ?, ?, '09:00:00', '10:00:00', 20)",
                       {c[0], c[1], c[2], c[3]});
        for (const char* s : {"S1", "S2", "S3"})
            dm.DB.exec("INSERT INTO Students (StudentID) VALUES (?)", {QString(s)});
        // S3 has no classes on purpose, so the loops also meet a student with an empty timetable.
        dm.DB.exec(
            "INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'C1'), ('S1', 'C3'), ('S2', 'C2')");
        // The field and the expression are set together. This is the state that the whole-school
        // loops replace while they run and must restore afterwards.
        schedule().RoomFilter = "R1";
        schedule().Filter = TSchedule::RoomExpression("R1");

        w = std::make_unique<TfrmMain>();
        w->resize(1000, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // The window was built before these refreshes; they bring the grid, its times and then the
        // blocks in line with the filter, so blocks() starts from the R1 timetable.
        w->RefreshGrid();
        w->UpdateTimes();
        w->RefreshSchedule();
        // The exports object is found as a child of the main window, so this pointer is not owned
        // here and is dead once w is reset.
        exports = w->findChild<TScheduleExports*>();
        ASSERT_NE(exports, nullptr);
        exports->choices.hasPrinter = [] { return true; };
        // The printer is turned to a PDF file, so printed pages can be counted and read. Returning
        // true stands for an accepted setup dialog.
        exports->choices.setupPrinter = [this](QWidget*, QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        };
        // The callbacks read the members when they are called, so a test can change the path
        // between commands. An empty string acts as a cancelled dialog.
        exports->choices.saveFile = [this](QWidget*, const QString&, const QString&) { return saveAs; };
        exports->choices.folder = [this](QWidget*) { return folderChoice; };
    }
    // Members are destroyed in reverse order of declaration, so without this the strings and the
    // folder used by the callbacks would go before the window that holds them.
    void TearDown() override { w.reset(); }

    // Keys of the blocks now in the planner. Items with an empty key are skipped, and sorting
    // makes the result independent of drawing order.
    QStringList blocks() {
        QStringList out;
        const PlannerModel& m = w->Planner1->model();
        for (int i = 0; i < m.itemCount(); ++i)
            if (!m.item(i).key.isEmpty()) out << m.item(i).key;
        out.sort();
        return out;
    }
    // The filter in force before the loop, and the timetable showing it.
    void expectRoomFilterBack() {
        EXPECT_EQ(schedule().Filter, TSchedule::RoomExpression("R1"));
        EXPECT_EQ(schedule().StudentFilter, "");
        EXPECT_EQ(blocks(), QStringList({"C1", "C3"}));
    }

    qvtest::ConfigScope config;
    TDM dm;
    std::unique_ptr<TfrmMain> w;
    TScheduleExports* exports = nullptr;
    qvtest::TempFolder out;
    // Relies on out being declared above, since members are initialised in that order.
    QString printed = out.file("printed.pdf");
    QString saveAs;
    QString folderChoice;
};

} // namespace

// Every student on a page of his own with his classes; an ordinary user gets only his own.
TEST_F(ExportsWindow, PrintAllPrintsEveryStudentAndPutsTheFilterBack) {
    ASSERT_TRUE(w->runCommand(w->PrintAllScheduleReports1));
    // Three students give three pages, S3's included though he has no classes.
    ASSERT_EQ(pdfPages(printed), 3);
    EXPECT_TRUE(pdfText(printed, 1).contains("for Student: S1"));
    EXPECT_TRUE(pdfText(printed, 1).contains("Chemistry") && pdfText(printed, 1).contains("Woodwork"));
    EXPECT_FALSE(pdfText(printed, 1).contains("Geography"));
    EXPECT_TRUE(pdfText(printed, 2).contains("Geography"));
    EXPECT_FALSE(pdfText(printed, 3).contains("Chemistry"));
    expectRoomFilterBack();

    // Being an ordinary user here takes security switched on, a login and no administrator rights;
    // the assertion below confirms it before the second run.
    if (!config->Secure) config->Secure = std::make_shared<TSecure>();
    config->Secure->Enabled = true;
    config->Secure->LoginID = "S2";
    config->IsAdministrator = false;
    ASSERT_TRUE(IsOrdinaryUser());
    // The first run's file must go, or its three pages could be mistaken for the result of the
    // second run.
    QFile::remove(printed);
    ASSERT_TRUE(w->runCommand(w->PrintAllScheduleReports1));
    ASSERT_EQ(pdfPages(printed), 1);
    EXPECT_TRUE(pdfText(printed, 1).contains("for Student: S2"));
    expectRoomFilterBack();

    // Without a printer, or with the setup dialog cancelled, nothing is printed.
    QFile::remove(printed);
    // The two refusals are tried on different commands: no printer for the whole-school loop, then
    // a cancelled setup for the single report. Either one would leave a file at the printed path
    // if it went on.
    exports->choices.hasPrinter = [] { return false; };
    ASSERT_TRUE(w->runCommand(w->PrintAllScheduleReports1));
    exports->choices.hasPrinter = [] { return true; };
    exports->choices.setupPrinter = [](QWidget*, QPrinter&) { return false; };
    ASSERT_TRUE(w->runCommand(w->PrintScheduleReport1));
    EXPECT_FALSE(QFile::exists(printed));
}

// A file that cannot be written stops the loop with its reason; the filter comes back all the same.
TEST_F(ExportsWindow, AnErrorInTheLoopIsToldAndTheFilterComesBack) {
    folderChoice = out.file("pages");
    // mkpath also creates the chosen folder itself. S2 is the middle student, so the failure falls
    // after one page has been written and before another is due.
    ASSERT_TRUE(QDir().mkpath(folderChoice + "/S2_Schedule.html")); // a folder where the page goes
    qvtest::PrompterScope p;
    ASSERT_TRUE(w->runCommand(w->SaveAllHTMLScheduleReports1));
    EXPECT_TRUE((*p).saw("Could not write")) << (*p).texts().join("|").toStdString();
    // S1's page was finished before the error and stays; S3's is missing because the loop did not
    // go on.
    EXPECT_TRUE(QFile::exists(folderChoice + "/S1_Schedule.html"));
    EXPECT_FALSE(QFile::exists(folderChoice + "/S3_Schedule.html"));
    expectRoomFilterBack();

    // Cancelling the folder dialog writes nothing.
    folderChoice.clear();
    (*p).clear();
    ASSERT_TRUE(w->runCommand(w->SaveAllHTMLScheduleReports1));
    EXPECT_TRUE((*p).texts().isEmpty());
}

// Cancel in the progress leaves the PDF file as it was.
TEST_F(ExportsWindow, CancelledPdfOfEveryStudentWritesNothing) {
    saveAs = out.file("all.pdf");
    // Cancels at a value of 1, with two of the three students still to come.
    exports->choices.progress = [](QWidget*, const QString&) { return std::make_unique<CancelAfter>(1); };
    ASSERT_TRUE(w->runCommand(w->SaveAllPDFScheduleReports1));
    EXPECT_FALSE(QFile::exists(saveAs));
    expectRoomFilterBack();

    exports->choices.progress = {};
    // The same command without a cancel writes all three pages, which shows that the missing file
    // above was due to the cancel.
    exports->choices.progress = [](QWidget*, const QString&) { return std::make_unique<NullProgress>(); };
    ASSERT_TRUE(w->runCommand(w->SaveAllPDFScheduleReports1));
    EXPECT_EQ(pdfPages(saveAs), 3);
}

// The single files show what the timetable shows; the school's database is never a target.
TEST_F(ExportsWindow, SingleFilesOfTheShownTimetable) {
    // One row per export: the command, the file it writes and a text that proves the format and
    // the filter.
    struct Case {
        QAction* command;
        const char* file;
        const char* holds;
    } cases[] = {
        {w->ExportScheduletoHTML1, "r1.html", "<p> for Room: R1 </p>"},
        {w->ExportScheduletoiCalendar1, "r1.ics", "UID:C3-We@quorvin"},
    };
    for (const Case& c : cases) {
        saveAs = out.file(c.file);
        ASSERT_TRUE(w->runCommand(c.command));
        QFile f(saveAs);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.file;
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(c.holds)) << text.toStdString();
        EXPECT_TRUE(text.contains("Woodwork")) << c.file;
        EXPECT_FALSE(text.contains("Geography")) << c.file;
    }
    // The HTML report is a temporary page opened in the browser, no question asked.
    {
        qvtest::LauncherScope launched;
        qvtest::PrompterScope p;
        ASSERT_TRUE(w->runCommand(w->SheduleHTMLReport1));
        // An assertion rather than an expectation, because the next line takes the first URL.
        ASSERT_EQ(launched->urls.size(), 1);
        const QString page = launched->urls[0].toLocalFile();
        EXPECT_TRUE(QFileInfo(page).fileName().startsWith("_TC")) << page.toStdString();
        EXPECT_TRUE(page.endsWith(".html"));
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("Woodwork"));
        EXPECT_TRUE((*p).texts().isEmpty());
        QFile::remove(page);
    }
    saveAs = out.file("r1.pdf");
    ASSERT_TRUE(w->runCommand(w->ExportScheduletoPDF1));
    EXPECT_TRUE(pdfText(saveAs, 1).contains("for Room: R1"));

    QFile db(config->DataPath + "Quorvin.db");
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    // The whole database is kept in memory, to be compared byte for byte after the refused
    // exports.
    const QByteArray before = db.readAll();
    db.close();
    for (QAction* command : {w->ExportScheduletoHTML1, w->ExportScheduletoPDF1, w->ExportScheduletoiCalendar1,
                             w->SaveAllPDFScheduleReports1}) {
        // A fresh prompter for each command, so one refusal cannot pass for the next.
        qvtest::PrompterScope p;
        // The connected database itself is offered as the target, and the command must answer with
        // a message instead of writing.
        saveAs = config->DataPath + "Quorvin.db";
        ASSERT_TRUE(w->runCommand(command));
        EXPECT_TRUE((*p).saw("is the data folder's own file")) << command->objectName().toStdString();
    }
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    EXPECT_EQ(db.readAll(), before);
}
