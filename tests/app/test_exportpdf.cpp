/*
 * Exports timetables with the program's export-pdf command, run without a display, and reads the
 * PDFs back with the pdfinfo and pdftotext tools, which must be installed. The fixture builds a
 * small school whose three classes differ in subject, room and student, so a subject name found on
 * a page shows whose classes were printed there. The same students are exported as separate files
 * and as one document, and both forms must pass the same text checks.
 */
#include "headlessrun.h"
#include "core/config/inifile.h"
#include "schoolfixture.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qv;

namespace {

using qvtest::Outcome;

Outcome quorvin(const QStringList& args) {
    return qvtest::RunHeadless(args);
}

// The text of one page (0: all pages), as pdftotext reads it.
QString pdfText(const QString& file, int page = 0) {
    // The final "-" sends the text to stdout. simplified() turns line breaks and runs of spaces
    // into single spaces, so a phrase such as "for Student: S1" is found however the layout spaces
    // it.
    QStringList args{"-q"};
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    QProcess p;
    p.start("pdftotext", args << file << "-");
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Gives -1 when there is no "Pages:" line, as when pdfinfo can't read the file, so a failed export
// doesn't pass for an empty one.
int pdfPages(const QString& file) {
    QProcess p;
    p.start("pdfinfo", {file});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// S1 takes Chemistry and Woodwork, S2 Geography, and S3 nothing. C3 fills both periods of its day,
// while the other two classes take one each.
class ExportPdf : public qvtest::SchoolTest {
protected:
    void SetUp() override {
        SchoolTest::SetUp();
        IniFile ini(folder.file("Quorvin.Ini"));
        ini.writeString("Scheduler", "DaysOfWeek", "Mo,Tu,We,Th,Fr");
        addTime("08:00", "09:00");
        addTime("09:00", "10:00");
        addClass("C1", "Mo", "08:00", "09:00", "R1", -1, {}, "Chemistry");
        addClass("C2", "Tu", "09:00", "10:00", "R2", -1, {}, "Geography");
        addClass("C3", "Fr", "08:00", "10:00", "R3", -1, {}, "Woodwork");
        addStudent("S1");
        addStudent("S2");
        addStudent("S3");
        enroll("S1", "C1");
        enroll("S1", "C3");
        enroll("S2", "C2");
        db.reset(); // the command opens the folder itself
    }
};

} // namespace

// Each student's page holds his classes and nobody else's, in a file of his own or as a page of
// one document; both are landscape.
TEST_F(ExportPdf, EveryStudentsPageShowsHisClasses) {
    const QString dir = folder.file("pdf");
    Outcome r = quorvin({"export-pdf", "--data-folder", folder.path(), "--all-students", "--out-dir", dir});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name),
              QStringList({"S1_Schedule.pdf", "S2_Schedule.pdf", "S3_Schedule.pdf"}));
    const QString all = folder.file("all.pdf");
    r = quorvin({"export-pdf", "--data-folder", folder.path(), "--all-students", "--out", all});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(pdfPages(all), 3);

    // The entries must stand in the order of the pages in all.pdf, because the loop counts pages
    // along with them. S3 has no classes, but his page must still show the empty grid with its
    // hours and days.
    struct Expect {
        const char* student;
        QStringList shows, hides;
    } expects[] = {
        {"S1", {"for Student: S1", "Chemistry", "Woodwork", "Rm: R3"}, {"Geography"}},
        {"S2", {"for Student: S2", "Geography"}, {"Chemistry", "Woodwork"}},
        {"S3", {"for Student: S3", "08:00", "Fr"}, {"Chemistry", "Geography", "Woodwork"}},
    };
    int page = 0;
    for (const Expect& e : expects) {
        ++page;
        const QString id = QString::fromLatin1(e.student);
        // Checks the student's own file and his page of the joint document alike.
        for (const QString& text : {pdfText(dir + "/" + id + "_Schedule.pdf"), pdfText(all, page)}) {
            for (const QString& s : e.shows)
                EXPECT_TRUE(text.contains(s))
                    << e.student << " lacks " << s.toStdString() << ": " << text.toStdString();
            for (const QString& s : e.hides)
                EXPECT_FALSE(text.contains(s)) << e.student << " shows " << s.toStdString();
        }
    }

    QProcess info;
    info.start("pdfinfo", {dir + "/S1_Schedule.pdf"});
    info.waitForFinished(30000);
    // A4 is 595 x 842 points upright, so the larger width means landscape.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains("842 x 595 pts (A4)"));

    // One timetable for a filter; a refused target leaves no file.
    r = quorvin(
        {"export-pdf", "--data-folder", folder.path(), "--out", folder.file("r2.pdf"), "--room", "R2"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString r2 = pdfText(folder.file("r2.pdf"));
    EXPECT_TRUE(r2.contains("for Room: R2") && r2.contains("Geography") && !r2.contains("Chemistry"))
        << r2.toStdString();
    // The settings file of the data folder is refused as a target: code 1 and a single line on
    // stderr.
    r = quorvin({"export-pdf", "--data-folder", folder.path(), "--out", folder.file("Quorvin.Ini")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
}
