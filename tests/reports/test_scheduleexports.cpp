/*
 * Tests the schedule exports at two levels. The fixture builds a small data folder and runs the
 * export commands with argument lists, judging them by exit code, by the error text collected in
 * err and by the files they leave, which readPage parses back as XML. The loop over students, the
 * choice of students and the naming of their files are tested by direct calls. There, CancelAt and
 * a throwing callback play the two ways in which a loop is cut short.
 */
#include "core/common/progress.h"
#include "core/config/inifile.h"
#include "core/reports/scheduleexports.h"
#include "core/reports/studentloop.h"
#include "core/scheduling/schedule.h"
#include "core/session/exportschedulecommands.h"
#include "schoolfixture.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QXmlStreamReader>
#include <stdexcept>

using namespace qv;

namespace {

// A file that cannot be opened reads as a marker, so a check for expected text fails clearly. A
// check that text is absent passes on the marker too and needs another one proving that the file
// exists.
QString read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// A page read back as XML: the heading paragraph and the texts of the day cells, <br/> as "\n".
struct Page {
    QString heading;
    QStringList cells;
    QStringList cellStyles;
    QString error;
};

// The page must be well-formed XML, and any element but a line break inside a cell is an error;
// that is how unescaped markup from the data would show. Empty cells are dropped, so cells holds
// the filled ones in document order.
Page readPage(const QString& html) {
    Page page;
    QXmlStreamReader xml(html);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        // readElementText stops at the closing tag, whose name is still p, so the td test below
        // passes over it.
        if (xml.name() == u"p") page.heading = xml.readElementText();
        if (xml.name() != u"td") continue;
        // Read before moving on, since the attributes belong to the start tag the reader stands
        // on.
        const QString style = xml.attributes().value("style").toString();
        QString text;
        // atEnd is also true after a parse error, so a cell that is never closed cannot keep this
        // loop running.
        while (!(xml.isEndElement() && xml.name() == u"td") && !xml.atEnd()) {
            xml.readNext();
            // Entities arrive decoded here, so the expected texts are written with plain angle
            // brackets and ampersands.
            if (xml.isCharacters()) text += xml.text();
            if (xml.isStartElement() && xml.name() == u"br") text += '\n';
            if (xml.isStartElement() && xml.name() != u"br") page.error = "element inside a cell";
        }
        if (text.isEmpty()) continue;
        page.cells << text;
        page.cellStyles << style;
    }
    if (xml.hasError()) page.error = xml.errorString();
    return page;
}

class ScheduleExports : public qvtest::SchoolTest {
protected:
    void SetUp() override {
        SchoolTest::SetUp();
        IniFile ini(folder.file("Quorvin.Ini"));
        ini.writeString("Scheduler", "DaysOfWeek", "Mo,Tu,We");
        // The #13#10 is the line break inside a cell: BOLD shows its description on the first line
        // and its room after "Rm: " on the second.
        ini.writeString("Options", "ScheduleScript", "%Class%#13#10{Rm: %Room%}");
        addTime("08:00", "09:00");
        addTime("09:00", "10:00");
        addType("LAB", 0x0000FF); // red in BGR
        // Room and description hold characters with a meaning in HTML, so a missed escape breaks
        // the page or adds an element to a cell.
        addClass("BOLD", "Mo,We", "08:00", "09:00", "<R&1>", -1, "LAB", "<b>Loud</b> & \"proud\"", {}, 20,
                 "FALL");
        addClass("QUIET", "Tu", "09:00", "10:00", "R2", -1, {}, "Quiet", {}, 20, "FALL");
        addClass("OTHER", "Mo", "09:00", "10:00", "R3", -1, {}, "Other", {}, 20, "SPRING");
        addStudent("S1");
        addStudent("S2");
        addStudent("a/b");
        enroll("S1", "BOLD");
        enroll("S2", "QUIET");
        enroll("a/b", "OTHER");
    }

    // Takes the command as a plain function pointer so that the exports share one helper. err is
    // cleared first and holds the output of the latest call only.
    int run(int (*command)(const QStringList&, QTextStream&), const QStringList& args) {
        err.clear();
        QTextStream s(&err);
        return command(args, s);
    }

    QString err;
};

} // namespace

// Text from the data shows as text: a class named "<b>..." is no markup, line breaks of the cell
// template are <br/>, colours come through, and the heading names the filter and the term.
TEST_F(ScheduleExports, HtmlPageEscapesTheDataAndKeepsItsStructure) {
    const QString out = folder.file("s1.html");
    ASSERT_EQ(run(RunExportHtmlCommand,
                  {"--data-folder", folder.path(), "--out", out, "--student", "S1", "--term", "FALL"}),
              0)
        << err.toStdString();
    const QString html = read(out);
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>\n<html>"));
    EXPECT_FALSE(html.contains("<b>"));
    const Page page = readPage(html);
    ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
    EXPECT_EQ(page.heading, " for Student: S1  Term: FALL");
    // BOLD meets on Monday and Wednesday, hence two equal cells.
    EXPECT_EQ(page.cells,
              QStringList({"<b>Loud</b> & \"proud\"\nRm: <R&1>", "<b>Loud</b> & \"proud\"\nRm: <R&1>"}));
    // In BGR red is the lowest byte, while HTML writes red first: 0x0000FF becomes #ff0000.
    EXPECT_EQ(page.cellStyles.value(0), "background:#ff0000;color:#000000");

    // No filter and no term: no heading at all.
    ASSERT_EQ(run(RunExportHtmlCommand, {"--data-folder", folder.path(), "--out", out}), 0);
    EXPECT_FALSE(read(out).contains("<p>"));
    // Without a student or a term all classes show: BOLD twice, QUIET and OTHER once each.
    EXPECT_EQ(readPage(read(out)).cells.size(), 4);
}

// One page per student, named after the ID (characters a file name cannot hold replaced); the
// folder is made when missing; a student's file never lands on the data folder's database.
TEST_F(ScheduleExports, HtmlForEveryStudentGoesIntoTheFolder) {
    const QString dir = folder.file("pages/2024");
    ASSERT_EQ(run(RunExportHtmlCommand,
                  {"--data-folder", folder.path(), "--all-students", "--out-dir", dir, "--term", "FALL"}),
              0)
        << err.toStdString();
    QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    // The slash in a/b would name a subfolder, so it becomes an underscore. Sorting is by case,
    // which puts S before a.
    EXPECT_EQ(files, QStringList({"S1_Schedule.html", "S2_Schedule.html", "a_b_Schedule.html"}));
    EXPECT_EQ(readPage(read(dir + "/S1_Schedule.html")).heading, " for Student: S1  Term: FALL");
    EXPECT_TRUE(read(dir + "/S2_Schedule.html").contains("Quiet"));
    EXPECT_FALSE(read(dir + "/S2_Schedule.html").contains("Loud"));
    // Term FALL leaves the SPRING class out.
    EXPECT_FALSE(read(dir + "/a_b_Schedule.html").contains("Other"));

    const QByteArray db = read(folder.file("Quorvin.db")).toUtf8();
    ASSERT_TRUE(QFile::remove(dir + "/S2_Schedule.html"));
    // S2's page is now a link to the database, so writing it would overwrite the data under a
    // harmless name. The command has to look at where the path leads, not at the name alone.
    ASSERT_TRUE(QFile::link(folder.file("Quorvin.db"), dir + "/S2_Schedule.html"));
    EXPECT_EQ(run(RunExportHtmlCommand, {"--data-folder", folder.path(), "--all-students", "--out-dir", dir}),
              1);
    EXPECT_TRUE(err.contains("is the data folder's own file")) << err.toStdString();
    EXPECT_EQ(read(folder.file("Quorvin.db")).toUtf8(), db);
}

TEST_F(ScheduleExports, CommandsRefuseWhatTheyCannotDo) {
    // f is joined directly to file names below, which relies on folder.path() ending in a
    // separator.
    const QString f = folder.path(), out = folder.file("x.out"), dir = folder.file("dir");
    using Command = int (*)(const QStringList&, QTextStream&);
    struct Case {
        const char* name;
        Command command;
        QStringList args;
        // 2 for options that are unknown, missing or do not go together, 1 for a command that was
        // understood but could not be carried out.
        int code;
        // A fragment that must occur in the error text.
        const char* says;
    } cases[] = {
        {"html all without folder",
         RunExportHtmlCommand,
         {"--data-folder", f, "--all-students"},
         2,
         "--out-dir"},
        {"html all into one file",
         RunExportHtmlCommand,
         {"--data-folder", f, "--all-students", "--out", out},
         2,
         "--out-dir is required"},
        {"folder without all",
         RunExportPdfCommand,
         {"--data-folder", f, "--out-dir", dir},
         2,
         "needs --all-students"},
        {"key with all",
         RunExportPdfCommand,
         {"--data-folder", f, "--all-students", "--out-dir", dir, "--room", "R2"},
         2,
         "cannot be used together"},
        {"file and folder",
         RunExportPdfCommand,
         {"--data-folder", f, "--all-students", "--out-dir", dir, "--out", out},
         2,
         "cannot be used together"},
        {"ics for all",
         RunExportIcsCommand,
         {"--data-folder", f, "--all-students", "--out", out},
         2,
         "unknown option"},
        {"ics onto the database",
         RunExportIcsCommand,
         {"--data-folder", f, "--out", f + "Quorvin.db"},
         1,
         "own file"},
        {"pdf without fonts", RunExportPdfCommand, {"--data-folder", f, "--out", out}, 1, "fonts"},
        {"rejected SQL",
         RunExportHtmlCommand,
         {"--data-folder", f, "--out", out, "--sql", "Nope = 1"},
         1,
         "Nope"},
        {"unwritable",
         RunExportIcsCommand,
         {"--data-folder", f, "--out", f + "no/dir/x.ics"},
         1,
         "cannot write"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.command, c.args), c.code) << c.name << ": " << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << c.name << ": " << err.toStdString();
        // Exactly one line break: each refusal is a single line.
        EXPECT_EQ(err.count('\n'), 1) << c.name;
        // out and dir are shared by the cases, so something left behind by one also fails those
        // after it.
        EXPECT_FALSE(QFile::exists(out)) << c.name;
        EXPECT_FALSE(QFile::exists(dir)) << c.name;
    }
}

namespace {

// Cancels from within the progress report, as a user would in the middle of a run. With -1 it does
// not fire as long as the reported values are not negative.
class CancelAt : public Progress {
public:
    explicit CancelAt(int step) : m_step(step) {}
    void setValue(int value) override {
        Progress::setValue(value);
        if (value == m_step) cancel();
    }

private:
    int m_step;
};

} // namespace

// The loop puts the filter back however it ends: done, cancelled, or broken by an error.
TEST(StudentLoop, RestoresTheFilterWhateverEndsIt) {
    struct Case {
        const char* name;
        int failAt;   // step that throws, -1 none
        int cancelAt; // progress value that cancels, -1 none
        QStringList expectVisited;
    } cases[] = {
        {"all done", -1, -1, {"S1", "O'Neil", "S3"}},
        {"error at the second", 1, -1, {"S1", "O'Neil"}},
        {"cancelled after the first", -1, 1, {"S1"}},
    };
    // The cancelled case stops when progress reaches 1, before O'Neil is visited, so S1 is its
    // only visit.
    for (const Case& c : cases) {
        TSchedule filter;
        filter.Filter = "Room = 'R1'";
        filter.RoomFilter = "R1";
        filter.StudentFilter = "";
        QStringList visited, seenFilters;
        int rebuilds = 0;
        QString filterAtRebuild;
        CancelAt progress(c.cancelAt);
        bool threw = false;
        try {
            ForEachStudentSchedule(
                filter, {"S1", "O'Neil", "S3"}, &progress,
                [&](const QString& id) {
                    visited << id;
                    // Notes the filter as it stands during the visit: the loop changes the very
                    // object it was given, and the lambda sees it by reference.
                    seenFilters << filter.Filter + "|" + filter.StudentFilter;
                    // The ID is already in the list, so size() - 1 is the current step: failAt 1
                    // throws at O'Neil. The smallest step is 0, so -1 never throws.
                    if (visited.size() - 1 == c.failAt) throw std::runtime_error("printer jammed");
                },
                [&] {
                    ++rebuilds;
                    filterAtRebuild = filter.Filter;
                });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.failAt >= 0) << c.name;
        EXPECT_EQ(visited, c.expectVisited) << c.name;
        // In the cancelled case there is no second entry, and the default lets the check pass.
        // Otherwise the quote must be doubled inside the SQL literal but stay single in
        // StudentFilter, and the room condition must be gone for the visit.
        EXPECT_EQ(seenFilters.value(1, "StudentID = 'O''Neil'|O'Neil"), "StudentID = 'O''Neil'|O'Neil")
            << c.name;
        EXPECT_EQ(filter.Filter, "Room = 'R1'") << c.name;
        EXPECT_EQ(filter.StudentFilter, "") << c.name;
        EXPECT_EQ(filter.RoomFilter, "R1") << c.name;
        // One rebuild for the whole loop, not one per student, and only once the old filter is
        // back, even after an exception.
        EXPECT_EQ(rebuilds, 1) << c.name;
        EXPECT_EQ(filterAtRebuild, "Room = 'R1'") << c.name;
    }
}

// An ordinary user gets only his own timetable, and none when he has no student record.
TEST_F(ScheduleExports, OrdinaryUsersLoopOverThemselvesOnly) {
    // A default scope has no limit; one that starts with true admits the given ID alone.
    EXPECT_EQ(LoopStudents(*db, StudentScope()), QStringList({"S1", "S2", "a/b"}));
    EXPECT_EQ(LoopStudents(*db, StudentScope{true, "S2"}), QStringList({"S2"}));
    // IDs are compared with case, and a limited scope without a match gives an empty list rather
    // than everyone.
    EXPECT_EQ(LoopStudents(*db, StudentScope{true, "s2"}), QStringList());
    EXPECT_EQ(LoopStudents(*db, StudentScope{true, ""}), QStringList());
}

TEST(StudentLoop, FileNamesNeverMeet) {
    // a/b takes the name a_b first, so the real a_b gets ~2. A_B differs only in case, which some
    // file systems ignore, so it counts as the third and gets ~3. An empty ID becomes a single
    // underscore.
    EXPECT_EQ(
        StudentFileNames({"S1", "a/b", "a_b", "A_B", "x:y*\"<>|?\\", "", "..\t"}, ".pdf"),
        QStringList({"S1.pdf", "a_b.pdf", "a_b~2.pdf", "A_B~3.pdf", "x_y_______.pdf", "_.pdf", ".._.pdf"}));
}
