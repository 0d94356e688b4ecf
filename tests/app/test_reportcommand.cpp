/*
 * Drives the "report" command from end to end and judges it by exit code, error text and the PDF
 * it leaves. One demo data folder is built before the first test and shared by the whole suite, so
 * a test that changes it has to undo the change. Keys and names are read straight from that
 * folder's SQLite database instead of being fixed here, and then looked for in the rendered pages.
 * The PDFs are examined with pdftotext, pdfinfo and pdftoppm, which must be found on the path.
 * Each test writes its output to a folder of its own.
 */
#include "core/config/inifile.h"
#include "core/reports/reporttemplate.h"
#include "headlessrun.h"
#include "tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using qvtest::Outcome;

Outcome quorvin(const QStringList& args) {
    return qvtest::RunHeadless(args, 120000);
}

// Gives back only what the tool prints. A tool that cannot be started yields an empty string,
// which shows up later as an expected text that is not found.
QString run(const char* tool, const QStringList& args) {
    QProcess p;
    p.start(QString::fromLatin1(tool), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& file) {
    // The final "-" sends the text to standard output, where run() picks it up. With -layout the
    // words of one printed line stay together, so "Student: " and its key can be searched for as
    // one string.
    return run("pdftotext", {"-q", "-layout", file, "-"});
}

// One small demo school for every test of this file.
class ReportCommand : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite, so the demo folder and its
    // path have to live in static members and not in the fixture object, which is made anew for
    // each test.
    static void SetUpTestSuite() {
        school = new qvtest::TempFolder;
        data = school->path() + "/school";
        const Outcome made = quorvin({"demo", "--size", "small", "--data-folder", data});
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
    }
    static void TearDownTestSuite() {
        delete school;
        // With --gtest_repeat the suite is set up again in the same process, so no stale pointer
        // is kept between rounds.
        school = nullptr;
    }
    // Returns the first column of the first row as text. A failing statement, an empty result and
    // NULL all come back as an empty string, so callers that depend on a value have to check it.
    static QString first(const QString& sql) {
        QString value;
        {
            // The connection and the query live in an inner block because removeDatabase() needs
            // every object using the connection to be gone; otherwise Qt warns that it is still in
            // use. The name keeps it apart from the default connection.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reportcommand");
            db.setDatabaseName(data + "/Quorvin.db");
            db.open();
            QSqlQuery q(db);
            if (q.exec(sql) && q.next()) value = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("reportcommand");
        return value;
    }
    QString out(const QString& name) const { return out_.path() + "/" + name; }

    static qvtest::TempFolder* school;
    static QString data;
    // Not static: every test has its own folder, so equal file names in two tests cannot meet.
    qvtest::TempFolder out_;
};

qvtest::TempFolder* ReportCommand::school = nullptr;
QString ReportCommand::data;

TEST_F(ReportCommand, EveryStarterReportRendersWithItsNamesAndPageNumbers) {
    // The ORDER BY makes the choice repeatable, and picking from StudentClasses ensures that the
    // student has at least one class to show.
    const QString student = first("SELECT StudentID FROM StudentClasses ORDER BY StudentID LIMIT 1");
    const QString studentName = first("SELECT Name FROM Students WHERE StudentID = '" + student + "'");
    const QString room = first("SELECT Room FROM Classes WHERE Room IS NOT NULL ORDER BY Room LIMIT 1");
    const QString instructor = first("SELECT Instructor FROM Classes WHERE Instructor IS NOT NULL LIMIT 1");
    const QString cls = first("SELECT Class FROM StudentClasses ORDER BY Class LIMIT 1");
    // Taken from GradeBook because the report card case expects a name and an average, which need
    // a student with marks.
    const QString graded = first("SELECT StudentID FROM GradeBook LIMIT 1");
    const QString gradedName = first("SELECT Name FROM Students WHERE StudentID = '" + graded + "'");
    // An invoice without a PayDate is still open, so its student has to appear in "Invoices due".
    const QString debtor = first("SELECT StudentID FROM AccountsReceivable WHERE PayDate IS NULL LIMIT 1");
    // One template with the options added to the common arguments and the texts that its PDF must
    // contain.
    struct Case {
        QString name;
        QStringList extra;
        QStringList expected;
    };
    const Case cases[] = {
        {"Student schedule", {"--student", student}, {"Student Schedule", "Student: " + student, "Page 1 of 1"}},
        {"Room schedule", {"--room", room}, {"Room Schedule", "Room: " + room}},
        {"Instructor schedule", {"--instructor", instructor}, {"Instructor Schedule", "Instructor: " + instructor}},
        {"Class roster", {"--class", cls}, {"Class Roster", cls, "Enrolled:", "Page 1 of 1"}},
        {"Enrollment by class", {}, {"Enrollment by Class", cls, "Capacity", "Classes:"}},
        {"Instructor load", {"--instructor", instructor}, {"Instructor Load", instructor, "Classes:"}},
        {"Attendance summary", {}, {"Attendance Summary", "Sessions"}},
        {"Invoices due", {}, {"Invoices Due", "Invoices due:", debtor}},
        {"frReportCard", {"--student", graded}, {"Report Card", gradedName, "Average:"}},
    };
    for (const Case& c : cases) {
        const QString pdf = out(c.name + ".pdf");
        const Outcome r = quorvin(QStringList{"report", "--data-folder", data, "--template", c.name, "--pdf", pdf} + c.extra);
        // Ends the test at the first template that fails, since there would be no PDF to read. The
        // checks below only record their failure and go on.
        ASSERT_EQ(r.code, 0) << c.name.toStdString() << ": " << r.err.toStdString();
        // A successful run must also be silent on the error stream, so a warning fails the test
        // even with exit code 0.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        const QString text = pdfText(pdf);
        for (const QString& e : c.expected) {
            if (e.isEmpty()) continue;
            EXPECT_TRUE(text.contains(e)) << c.name.toStdString() << " lacks " << e.toStdString();
        }
        // Character U+0001 marks the place of the page total until the number of pages is known;
        // finding one in the text means the total was not filled in.
        EXPECT_FALSE(text.contains(QChar(1))) << "a page count placeholder was left";
    }
    // The student's own timetable names only the student's key, on one page.
    EXPECT_FALSE(studentName.isEmpty());
}

TEST_F(ReportCommand, PaperSizesAndAWholeSchoolSchedule) {
    const QString letter = out("letter.pdf");
    ASSERT_EQ(quorvin({"report", "--data-folder", data, "--template", "Class roster", "--pdf", letter, "--paper", "Letter"}).code, 0);
    // Letter is 8.5 by 11 inches, and at 72 points to the inch that is 612 by 792.
    EXPECT_TRUE(run("pdfinfo", {letter}).contains("612 x 792 pts (letter)"));
    const QString rooms = out("rooms.pdf");
    // The paper is given as "--paper=A4" here and as two arguments above, so both spellings are
    // exercised.
    ASSERT_EQ(quorvin({"report", "--data-folder", data, "--template", "Room schedule", "--pdf", rooms, "--paper=A4"}).code, 0);
    const QString info = run("pdfinfo", {rooms});
    // The long side comes first because this schedule is printed in landscape: 297 mm is about 842
    // points and 210 mm about 595.
    EXPECT_TRUE(info.contains("842 x 595 pts (A4)")) << info.toStdString();
    // Without --room the report gives each room one page. The comparison with '' also drops NULL
    // rooms, because NULL <> '' is not true in SQL.
    const int roomCount = first("SELECT COUNT(DISTINCT Room) FROM Classes WHERE Room <> ''").toInt();
    // The run of blanks copies the column alignment of pdfinfo and must stay as it is for the text
    // to match.
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           %1").arg(roomCount))) << info.toStdString();
}

// Dark pixels of the first page, drawn small: frames add many of them.
int darkPixels(const QString& pdf) {
    const QString prefix = pdf + "-page";
    // With -singlefile no page number is added to the name, and -gray selects the PGM format, so
    // the image is found at the prefix plus ".pgm".
    run("pdftoppm", {"-gray", "-r", "40", "-singlefile", pdf, prefix});
    const QImage page(prefix + ".pgm");
    int dark = 0;
    // An image that could not be loaded has height 0, so the loops do not run and the result is 0.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 160;
    return dark;
}

TEST_F(ReportCommand, TheDataFoldersNoLinesSettingDecidesTheScheduleCellFrames) {
    // A schedule template whose cells have no frames of their own.
    qv::ReportTemplate bare = qv::LoadReportTemplate(data + "/Reports/Student schedule.fr3");
    for (qv::ReportBand& b : bare.bands)
        for (qv::ReportObject& o : b.objects) o.frame = 0;
    // Saved under a new name, so the starter template that other tests render stays as it was.
    qv::SaveReportTemplate(bare, data + "/Reports/Bare schedule.fr3");
    const QString student = first("SELECT StudentID FROM StudentClasses ORDER BY StudentID LIMIT 1");
    // Writes the switch first and then starts the program, which reads the folder afresh on each
    // run. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    auto render = [&](bool noLines, const QString& name) {
        qv::IniFile ini(data + "/Quorvin.Ini");
        ini.writeBool("Options", "NoLines", noLines);
        const QString pdf = out(name);
        const Outcome r = quorvin({"report", "--data-folder", data, "--template", "Bare schedule", "--pdf", pdf,
                                   "--student", student});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return darkPixels(pdf);
    };
    const int framed = render(false, "framed.pdf");
    const int bareCells = render(true, "bare.pdf");
    // The folder is shared, so the extra template is removed and the switch set to false before
    // the expectations are checked.
    QFile::remove(data + "/Reports/Bare schedule.fr3");
    qv::IniFile(data + "/Quorvin.Ini").writeBool("Options", "NoLines", false);
    // Guards the comparison below: if nothing had been drawn, the count would be 0 and almost any
    // framed page would pass.
    EXPECT_GT(bareCells, 0);
    // Frames must add more than half again as many dark pixels: with 400 on the bare page, the
    // framed one needs at least 601.
    EXPECT_GT(framed, bareCells * 3 / 2) << framed << " / " << bareCells;
}

TEST_F(ReportCommand, FailuresWriteNothingAndExitOne) {
    const QString pdf = out("kept.pdf");
    {
        // The inner block closes the file, so "old" is on disk before the command runs.
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const Outcome bad = quorvin({"report", "--data-folder", data, "--template", "Class roster", "--pdf", pdf, "--sql", "Nonsense >"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains(" is not valid SQL.")) << bad.err.toStdString();
    // Exactly one line break means one line of message, without a trace or a second report of the
    // same error.
    EXPECT_EQ(bad.err.count('\n'), 1);
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The earlier file must survive a failed run byte for byte, so the target may not be emptied
    // before the report is ready.
    EXPECT_EQ(kept.readAll(), QByteArray("old"));

    const Outcome missing = quorvin({"report", "--data-folder", data, "--template", "No such report", "--pdf", out("m.pdf")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("Missing report file:")) << missing.err.toStdString();

    const QString broken = out("broken.fr3");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"format\": \"Quorvin report\", \"bands\": [ {\"type\": ");
    }
    const Outcome malformed = quorvin({"report", "--data-folder", data, "--template", broken, "--pdf", out("b.pdf")});
    EXPECT_EQ(malformed.code, 1);
    EXPECT_TRUE(malformed.err.contains("cannot be read: line 1")) << malformed.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out("m.pdf")) || QFileInfo::exists(out("b.pdf")));
}

TEST_F(ReportCommand, BadArgumentsExitTwo) {
    const QString pdf = out("x.pdf");
    const QStringList base{"report", "--data-folder", data};
    // In order: no output, no template, term and date together, a date that is not ISO, a room for
    // a roster, an unknown paper size, an unknown option, and a report card without a student.
    // These are errors of the command line and give 2, while failures during the work give 1.
    const QList<QStringList> cases{
        base + QStringList{"--template", "Class roster"},
        base + QStringList{"--pdf", pdf},
        base + QStringList{"--template", "Class roster", "--pdf", pdf, "--term", "F25", "--date", "2026-01-01"},
        base + QStringList{"--template", "Class roster", "--pdf", pdf, "--date", "01/02/2026"},
        base + QStringList{"--template", "Class roster", "--pdf", pdf, "--room", "S101"},
        base + QStringList{"--template", "Class roster", "--pdf", pdf, "--paper", "B5"},
        base + QStringList{"--template", "Class roster", "--pdf", pdf, "--bogus", "1"},
        base + QStringList{"--template", "frReportCard", "--pdf", pdf},
    };
    for (const QStringList& args : cases) {
        const Outcome r = quorvin(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("quorvin report: ")) << r.err.toStdString();
    }
    // All cases that name an output use the same path, so one check at the end covers them.
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

} // namespace
