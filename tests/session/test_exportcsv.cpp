/*
 * Exports a small school's timetable to CSV, first through ExportTimetableCsv with a filter, then
 * through the command that builds the filter from its arguments. The fixture sets up the school,
 * and the tests read the written file back as text. Failing runs are checked for the exit code, a
 * single line on stderr and an output file that is absent or unchanged. The last tests aim the
 * output at the data folder's own files and read from folders that are damaged, interrupted or
 * locked.
 */
#include "brokenfolders.h"
#include "core/config/inifile.h"
#include "core/scheduling/timetablebuilder.h"
#include "core/scheduling/timetablecsv.h"
#include "core/session/exportcsvcommand.h"
#include "schoolfixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>
#include <unistd.h>

using namespace qv;

namespace {

// MATH has one class time on Monday in B12 and no term. ART runs from 08:00 to 10:00 on Tuesday in
// A1, so it covers both class times, belongs to the Fall term and has S1 enrolled. The 09:00 class
// time carries the text "Break".
class ExportCsv : public qvtest::SchoolTest {
protected:
    void SetUp() override {
        SchoolTest::SetUp();
        IniFile ini(folder.file("Quorvin.Ini"));
        ini.writeString("Scheduler", "DaysOfWeek", "Mo,Tu");
        ini.writeString("Options", "ScheduleScript", "%Class%#13#10{Rm: %Room%}");
        addTime("08:00", "09:00");
        addTime("09:00", "10:00", {}, true, "Break");
        addClass("MATH", "Mo", "08:00", "09:00", "B12", -1, {}, "Algebra \"I\"");
        addClass("ART", "Tu", "08:00", "10:00", "A1", -1, {}, "Art", {}, 20, "Fall");
        addStudent("S1");
        enroll("S1", "ART");
    }

    QString read(const QString& file) {
        QFile f(file);
        // A file that cannot be opened gives "<missing>", so a comparison can tell it from an
        // empty file.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }

    // Runs the command; returns the exit code and leaves stderr in `err`.
    int run(const QStringList& args) {
        err.clear();
        QTextStream s(&err);
        return RunExportCsvCommand(args, s);
    }

    QString out() { return folder.file("out.csv"); }
    QString err;
};

} // namespace

TEST_F(ExportCsv, WritesTheGridOfTheFilter) {
    // The expected times are formatted with the folder's own setting, so the test does not depend
    // on a particular time format.
    const QString fmt = QtTimeFormat(TimetableSettings::fromDataFolder(folder.path()).timeFormat);
    auto tm = [&](int h) { return QTime(h, 0).toString(fmt); };
    TimetableFilterSpec spec;
    QString error;
    ASSERT_TRUE(ExportTimetableCsv(folder.path(), spec, out(), &error)) << error.toStdString();
    EXPECT_EQ(read(out()), "\"\",\"\",\"Mo\",\"Tu\"\r\n"
                           "\"" +
                               tm(8) + "\",\"" + tm(9) +
                               "\",\"Algebra \"\"I\"\" Rm: B12\",\"Art\"\r\n"
                               "\"" +
                               tm(9) + "\",\"" + tm(10) + "\",\"Break\",\"Rm: A1\"\r\n");

    // S1 takes ART alone, so the MATH cell loses its text while "Break" stays: the filter removes
    // classes, not class times.
    spec.key = TimetableFilterSpec::Key::Student;
    spec.value = "S1";
    ASSERT_TRUE(ExportTimetableCsv(folder.path(), spec, out(), &error)) << error.toStdString();
    EXPECT_TRUE(read(out()).contains("\"Break\",\"Rm: A1\"\r\n"));
    EXPECT_FALSE(read(out()).contains("Algebra"));

    spec.key = TimetableFilterSpec::Key::None;
    // The class is stored with "Fall", so the term is matched without regard to letter case. MATH
    // has no term and drops out.
    spec.term = "FALL";
    ASSERT_TRUE(ExportTimetableCsv(folder.path(), spec, out(), &error));
    EXPECT_FALSE(read(out()).contains("Algebra"));
    EXPECT_TRUE(read(out()).contains("Art"));
}

TEST_F(ExportCsv, CommandLine) {
    // Both spellings of an option are used here, --room=B12 and --date followed by its value. MATH
    // is in B12 and would pass the room filter, so its absence below comes from the date.
    ASSERT_EQ(run({"--data-folder", folder.path(), "--out", out(), "--room=B12", "--date", "2024-03-04"}), 0)
        << err.toStdString();
    EXPECT_TRUE(err.isEmpty());
    EXPECT_TRUE(read(out()).startsWith("\"\",\"\",\"Mo\",\"Tu\"\r\n"));
    // The date restriction leaves out classes without dates.
    EXPECT_FALSE(read(out()).contains("Algebra"));
    ASSERT_EQ(run({"--data-folder", folder.path(), "--out", out(), "--sql", "Room = 'B12'"}), 0);
    EXPECT_TRUE(read(out()).contains("Algebra"));
    EXPECT_FALSE(read(out()).contains("Art"));
}

TEST_F(ExportCsv, ErrorsWriteNothingAndSayWhyOnOneLine) {
    qvtest::TempFolder other;
    const QString f = folder.path();
    // Code 2 marks arguments that are refused, code 1 a folder, condition or output file that
    // fails when it is used.
    struct Case {
        const char* name;
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {"no folder", {"--out", out()}, 2, "--data-folder is required"},
        {"no output", {"--data-folder", f}, 2, "--out is required"},
        {"two keys", {"--data-folder", f, "--out", out(), "--room", "B12", "--class", "MATH"}, 2, "together"},
        {"term and date",
         {"--data-folder", f, "--out", out(), "--term", "X", "--date", "2024-01-01"},
         2,
         "together"},
        {"bad date", {"--data-folder", f, "--out", out(), "--date", "2024-02-30"}, 2, "yyyy-MM-dd"},
        {"missing value", {"--data-folder", f, "--out", out(), "--student"}, 2, "--student needs a value"},
        {"unknown option",
         {"--data-folder", f, "--out", out(), "--teacher", "X"},
         2,
         "unknown option --teacher"},
        {"stray argument", {"--data-folder", f, "--out", out(), "extra"}, 2, "unexpected argument extra"},
        {"option twice", {"--data-folder", f, "--data-folder", f, "--out", out()}, 2, "given twice"},
        {"not a data folder", {"--data-folder", other.path(), "--out", out()}, 1, "is not a data folder"},
        {"rejected SQL",
         {"--data-folder", f, "--out", out(), "--sql", "NoSuchColumn = 1"},
         1,
         "rejects the SQL"},
        {"unwritable output",
         {"--data-folder", f, "--out", folder.file("no/such/dir/out.csv")},
         1,
         "cannot write"},
    };
    // out() must not exist after any case, so a run that fails late, such as one with a rejected
    // condition, may not leave an empty file behind. The bad date has the right form, but February
    // has no 30th day.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.name;
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << c.name << ": " << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << c.name << ": " << err.toStdString();
        EXPECT_FALSE(QFile::exists(out())) << c.name;
    }
    // A failed export leaves an existing file as it was.
    {
        QFile keep(out());
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("old");
    }
    // The condition is incomplete SQL, so the export fails after its arguments have been accepted.
    EXPECT_EQ(run({"--data-folder", f, "--out", out(), "--sql", "1 = "}), 1);
    EXPECT_EQ(read(out()), "old");
}

namespace {

// Compares raw bytes, because the database is binary: decoding it as UTF-8 turns invalid bytes
// into the same replacement character and could hide a change.
QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// However --out reaches them (relative to the working folder, through "..", through a symbolic
// or hard link, in another letter case), the school's own files are refused and left as they are.
TEST_F(ExportCsv, NeverWritesOverTheDataFolderOwnFiles) {
    const QString f = folder.path();
    {
        IniFile ini(folder.file("Quorvin.Ini"));
        ini.writeString("MailOptions", "HostAddress", "smtp.school");
    }
    for (const char* name : {"Quorvin.key", "Quorvin.db-journal"}) {
        QFile extra(folder.file(name));
        ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
        extra.write("keep");
    }
    QDir().mkpath(folder.file("sub"));
    ASSERT_TRUE(QFile::link(folder.file("Quorvin.db"), folder.file("sub/link.csv")));
    // The target of this link does not exist. Writing through the link would create Quorvin.db-wal
    // in the data folder, which is checked for after the loop.
    ASSERT_TRUE(QFile::link(folder.file("Quorvin.db-wal"), folder.file("sub/dangling.csv")));
    // A hard link has no target to resolve, so nothing in the path hard.csv shows that it is the
    // same file as Quorvin.Ini.
    ASSERT_EQ(::link(QFile::encodeName(folder.file("Quorvin.Ini")).constData(),
                     QFile::encodeName(folder.file("sub/hard.csv")).constData()),
              0);
    const QStringList guarded{"Quorvin.db", "Quorvin.Ini", "Quorvin.key", "Quorvin.db-journal"};
    QMap<QString, QByteArray> before;
    for (const QString& name : guarded)
        before[name] = bytesOf(folder.file(name));

    // The working folder belongs to the whole process, so it is put back after the loop. The loop
    // uses EXPECT, not ASSERT, so a failing target cannot skip that step.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.file("sub"));
    // The bare names and the one starting with ".." count from sub, the current folder.
    // QUORVIN.INI is refused even where the file system would treat it as a different file.
    const QStringList targets{f + "Quorvin.db",  "../Quorvin.db",        f + "sub/../Quorvin.Ini",
                              f + "QUORVIN.INI", f + "Quorvin.key",      f + "Quorvin.db-journal",
                              "link.csv",        f + "sub/dangling.csv", "hard.csv"};
    for (const QString& target : targets) {
        EXPECT_EQ(run({"--data-folder", f, "--out", target}), 1) << target.toStdString();
        EXPECT_TRUE(err.contains("is the data folder's own file"))
            << target.toStdString() << ": " << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    }
    QDir::setCurrent(previous);
    for (const QString& name : guarded)
        EXPECT_EQ(bytesOf(folder.file(name)), before[name]) << name.toStdString();
    EXPECT_FALSE(QFile::exists(folder.file("Quorvin.db-wal")));
    // The link must still be a link; replacing it with a regular file would leave the database
    // intact but still count as a write.
    EXPECT_TRUE(QFileInfo(folder.file("sub/link.csv")).isSymLink());
    // A file beside them is fine.
    EXPECT_EQ(run({"--data-folder", f, "--out", folder.file("sub/timetable.csv")}), 0) << err.toStdString();
}

// The command line names what is wrong with a folder instead of calling each "not a data folder".
TEST_F(ExportCsv, SaysWhyAFolderCannotBeRead) {
    qvtest::TempFolder damaged, crashed;
    {
        QFile db(damaged.file("Quorvin.db"));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        // A run of the letter x has no SQLite header, so the file exists but cannot be opened as a
        // database.
        db.write(QByteArray(4096, 'x'));
    }
    qvtest::MakeInterruptedWrite(folder.path(), crashed.path());
    EXPECT_EQ(run({"--data-folder", damaged.path(), "--out", out()}), 1);
    EXPECT_TRUE(err.contains("is damaged and cannot be read")) << err.toStdString();
    // A write left half-done by a program that stopped is rolled back, and the export goes on.
    EXPECT_EQ(run({"--data-folder", crashed.path(), "--out", out()}), 0) << err.toStdString();
    {
        // The lock lasts until the end of this block, so the command meets it while running. The
        // output of the export before has to be removed first, or the final check would find that
        // file.
        qvtest::LockHolder other(folder.path(), true);
        QFile::remove(out());
        EXPECT_EQ(run({"--data-folder", folder.path(), "--out", out()}), 1);
        EXPECT_TRUE(err.contains("is in use by another workstation")) << err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(out()));
}
