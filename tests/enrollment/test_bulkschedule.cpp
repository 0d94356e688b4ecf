// Bulk scheduling from a list file: reading and splitting the lines, refusals, one student's rows
// all or nothing, cancel, and a run over the small demo school.
#include "enrollfixture.h"

#include "core/common/progress.h"
#include "core/common/strings.h"
#include "core/demo/demoschool.h"
#include "core/enrollment/bulkschedule.h"
#include "core/enrollment/enrollsave.h"
#include "core/enrollment/possibleschedules.h"
#include "core/scheduling/classclash.h"

#include <QDir>
#include <QFile>

using namespace qv;

namespace {

TEST(BulkWishes, SplittingALine) {
    // Whatever follows the student's comma is split again at each comma, unless it is empty. "S1,"
    // therefore has no wish at all, while "S1,,MATH," keeps blanks on both sides of MATH and ",,,"
    // gives three blanks. With unbalanced quotes neither the student nor the wishes are filled in.
    const struct {
        const char* text;
        const char* student;
        QStringList wish;
        const char* problem;
    } cases[] = {
        {"S1,MATH,HIST", "S1", {"MATH", "HIST"}, ""},
        {" S1 , MATH ,HIST ", "S1", {"MATH", "HIST"}, ""},
        {"\"Lee, Ann\",\"History, modern\",ART", "Lee, Ann", {"History, modern", "ART"}, ""},
        {"\"O\"\"Neil\",MATH", "O\"Neil", {"MATH"}, ""},
        {"S1", "S1", {}, ""},
        {"S1,", "S1", {}, ""},
        {"S1,,MATH,", "S1", {"", "MATH", ""}, ""},
        {"", "", {}, "empty line"},
        {"   \t", "", {}, "empty line"},
        {",,,", "", {"", "", ""}, "no student named"},
        {",MATH", "", {"MATH"}, "no student named"},
        {"\"S1,MATH", "", {}, "unbalanced quotes"},
        {"S1,\"MATH", "", {}, "unbalanced quotes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The number 7 is arbitrary; it must come back unchanged even from a line with a problem,
        // because the summary names refused lines by it.
        const BulkWishLine line = ParseBulkWishLine(c.text, 7);
        EXPECT_EQ(line.number, 7);
        EXPECT_EQ(line.student, c.student);
        EXPECT_EQ(line.wish, c.wish);
        EXPECT_EQ(line.problem, c.problem);
    }
}

TEST(BulkWishes, ReadingTheFile) {
    qvtest::TempFolder dir;
    // The file is closed and flushed when f goes out of scope, which happens before the caller
    // opens the returned path.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.file(name);
    };
    // CRLF and a lone CR each end one line, and the line end after "S3,C" does not start a fifth.
    // That leaves four lines, of which the blank one is not usable.
    BulkWishFile file = ReadBulkWishFile(write("crlf.csv", "\xEF\xBB\xBFS1,A\r\n\r\nS2,B\rS3,C\r\n"));
    EXPECT_EQ(file.error, "");
    ASSERT_EQ(file.lines.size(), 4);
    EXPECT_EQ(file.lines[0].student, "S1") << "byte order mark dropped";
    EXPECT_EQ(file.lines[1].problem, "empty line");
    // Blank lines are counted, so the numbers agree with what the user sees in an editor.
    EXPECT_EQ(file.lines[3].number, 4);
    EXPECT_EQ(file.lines[3].wish, QStringList{"C"});
    EXPECT_EQ(file.usableLines(), 3);

    EXPECT_TRUE(ReadBulkWishFile(write("empty.csv", "")).lines.isEmpty());
    // The length 7 is needed because the first text contains a NUL, at which QByteArray would
    // otherwise stop. In the second, the byte E7 followed by a plain "a" is not valid UTF-8; the
    // "a" is written as an escape so that it is not read as a further hex digit of E7.
    for (const auto& [name, bytes] : {std::pair{"nul.csv", QByteArray("S1,A\0\x01\x02", 7)},
                                      std::pair{"latin1.csv", QByteArray("S1,Fran\xE7\x61is\n")}}) {
        file = ReadBulkWishFile(write(name, bytes));
        EXPECT_TRUE(file.error.endsWith("is not a text file")) << file.error.toStdString();
        EXPECT_TRUE(file.lines.isEmpty());
    }
    // A file that cannot be opened is reported through the error text, not by an exception.
    file = ReadBulkWishFile(dir.file("missing.csv"));
    EXPECT_TRUE(file.error.startsWith("cannot read")) << file.error.toStdString();
}

TEST(BulkWishes, DuplicatedStudentsByTheirKey) {
    QList<BulkWishLine> lines;
    int n = 0;
    // S1 occurs three times, once in quotes, and is reported once. S2 counts although its second
    // line has no wishes, and the two empty lines do not count as one repeated student.
    for (const char* text : {"S1,A", "\"S1\",B", "S2,A", "", "", "S2", "S3", "S1,C"})
        lines << ParseBulkWishLine(text, ++n);
    EXPECT_EQ(DuplicatedStudents(lines), (QStringList{"S1", "S2"}));
}

// Each line of the list on its own in a progress that can stop the run.
class StopAfter : public Progress {
public:
    explicit StopAfter(int lines) : m_lines(lines) {}
    // Counts the calls and cancels at the given one, so it relies on the run pumping once for each
    // line of the list.
    void pump() override {
        if (++m_pumped >= m_lines) cancel();
    }

private:
    int m_lines;
    int m_pumped = 0;
};

// Students S1..S4 wish for MATH and HIST: M1 (09-10) clashes with H1, M2 (10-11) does not;
// HIST has places for two.
class BulkRunTest : public qvtest::EnrollTest {
protected:
    void SetUp() override {
        EnrollTest::SetUp();
        for (const char* s : {"S1", "S2", "S3", "S4"})
            addStudent(s);
        addType("MATH");
        addType("HIST");
        // ART is left without a class on purpose, to give the runs a known type that can never be
        // scheduled.
        addType("ART");
        addClass({.key = "M1", .type = "MATH", .start = "09:00:00", .end = "10:00:00"});
        addClass({.key = "M2", .type = "MATH", .start = "10:00:00", .end = "11:00:00"});
        addClass({.key = "H1", .type = "HIST", .start = "09:00:00", .end = "10:00:00", .capacity = 2});
        addWaiting("S1", "HIST");
    }
    // Numbers the lines from 1 as the file reader does, so the summaries can be checked by line
    // number. Unless told otherwise the run writes to the database.
    BulkRun runLines(const QStringList& texts, const BulkOptions& options = {}) {
        QList<BulkWishLine> lines;
        for (const QString& t : texts)
            lines << ParseBulkWishLine(t, int(lines.size()) + 1);
        NullProgress progress;
        return RunBulkSchedule(*dm, lines, progress, options);
    }
};

TEST_F(BulkRunTest, EnrollsTheFirstScheduleOfEachStudent) {
    // M1 and H1 are at the same hour, so S1 and S2 each get M2 with H1, whatever the order of
    // their wishes. S3 has no HIST class left to clash with and gets the first MATH class, M1.
    const BulkRun run = runLines({"S1,MATH,HIST", "S2,HIST,MATH", "S3,MATH,HIST,ART", "S4,MATH"});
    EXPECT_EQ(run.status, BulkRun::Done);
    // S3 finds HIST full (two places, both taken) and gets MATH alone; ART has no classes.
    EXPECT_EQ(allRows(), "S1:H1 S1:M2 S2:H1 S2:M2 S3:M1 S4:M1");
    // SetUp put S1 on the waiting list for HIST; getting H1 has to take him off it.
    EXPECT_EQ(waiting("S1"), QStringList{});
    ASSERT_EQ(run.results.size(), 4);
    // A type that cannot be had is left out with its reason and does not fail the line: S3 still
    // counts among the four enrolled.
    EXPECT_EQ(run.results[2].leftOut, (QStringList{"HIST (every class is full)", "ART (it has no classes)"}));
    EXPECT_EQ(BulkEndMessage(run), "Scheduling complete.");
    EXPECT_FALSE(BulkEndIsWarning(run));
    const QString summary = BulkSummary(run);
    // The summary names the classes in the order of the wishes, M2 before H1, unlike the sorted
    // rows above.
    EXPECT_TRUE(summary.startsWith("Students enrolled: 4\n  line 1: S1: M2, H1\n")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Lines refused: 0"));
}

TEST_F(BulkRunTest, StudentsWithoutScheduleAndRefusedLines) {
    // H2 has the hours of M1 and H1, and the next statement closes M2. MATH is left with M1 alone
    // and HIST with two classes at that same hour, so every pair clashes.
    addClass({.key = "H2", .type = "HIST", .start = "09:00:00", .end = "10:00:00"});
    sql("UPDATE Classes SET Capacity = 0 WHERE Class = 'M2'");
    const QString before = allRows();
    const BulkRun run = runLines(
        {"S1,MATH,HIST", "S2", "", ",,,", "Nobody,MATH", "S3,MATH,Cooking,Baking", "\"S4,MATH", "S4,ART"});
    EXPECT_EQ(run.status, BulkRun::Done);
    EXPECT_EQ(allRows(), before) << "nothing to enroll";
    EXPECT_EQ(run.notScheduled(), (QStringList{"S1", "S2", "S4"}));
    EXPECT_EQ(BulkEndMessage(run),
              "The following students could not be scheduled due to conflicts: S1, S2, S4");
    EXPECT_TRUE(BulkEndIsWarning(run));
    const QString summary = BulkSummary(run);
    for (const char* part :
         {"Students enrolled: 0", "Students without a clash-free schedule: 3",
          "  line 1: S1: every combination of MATH, HIST clashes", "  line 2: S2: no class type wished",
          "  line 8: S4: no class open to the student: ART (it has no classes)", "Lines refused: 5",
          "  line 3: empty line", "  line 4: no student named", "  line 5: unknown student \"Nobody\"",
          "  line 6: unknown class types \"Cooking\", \"Baking\"", "  line 7: unbalanced quotes"})
        EXPECT_TRUE(summary.contains(part)) << part << "\n" << summary.toStdString();
}

TEST_F(BulkRunTest, ListsRefusedAsAWhole) {
    // The quoted S1 is the same student as the plain one. One duplicate stops the whole list
    // before anything is written, so S2, who occurs once, is not enrolled either.
    BulkRun run = runLines({"S1,MATH", "S2,MATH", "\"S1\",HIST"});
    EXPECT_EQ(run.status, BulkRun::Duplicates);
    EXPECT_EQ(BulkEndMessage(run),
              "Scheduling cancelled because the following students are duplicated in this list: S1");
    EXPECT_EQ(allRows(), "");
    // Lines exist here, but none is usable, which is treated like a list without lines.
    run = runLines({"", "  "});
    EXPECT_EQ(run.status, BulkRun::NoLines);
    EXPECT_EQ(BulkEndMessage(run), "This file contains no classes.");
}

TEST_F(BulkRunTest, AStudentsRowsAreWrittenAllOrNothing) {
    // The database refuses S2's second row: S2 keeps nothing, the others are enrolled.
    qvtest::RefuseRows(dm->DB, "refuse", "BEFORE INSERT", "StudentClasses", "NEW.StudentID = 'S2' AND NEW.Class = 'H1'",
                       "refused by the test");
    const BulkRun run = runLines({"S1,MATH,HIST", "S2,MATH,HIST", "S3,MATH,HIST"});
    EXPECT_EQ(run.status, BulkRun::Done);
    // H1 has two places. S1 takes the first; S2's failed write has to give back the second, along
    // with the row for M2, or S3 would find HIST full.
    EXPECT_EQ(allRows(), "S1:H1 S1:M2 S3:H1 S3:M2") << "S2's place in H1 went to S3";
    // A failed write is a result of its own kind: the run goes on and still ends as Done.
    ASSERT_EQ(run.count(BulkStudentResult::NotWritten), 1);
    EXPECT_TRUE(BulkSummary(run).contains("Students not written: 1\n  line 2: S2: M2, H1: "))
        << BulkSummary(run).toStdString();
}

TEST_F(BulkRunTest, CancelKeepsTheStudentsBeforeIt) {
    QList<BulkWishLine> lines;
    for (const char* t : {"S1,MATH", "S2,MATH", "S3,MATH", "S4,MATH"})
        lines << ParseBulkWishLine(t, int(lines.size()) + 1);
    // The second pump cancels, and the run is expected to have finished two lines by then.
    StopAfter progress(2);
    const BulkRun run = RunBulkSchedule(*dm, lines, progress);
    EXPECT_EQ(run.status, BulkRun::Cancelled);
    EXPECT_EQ(allRows(), "S1:M1 S2:M1");
    // No message after a cancel, as the user asked for it; the summary still tells how far the run
    // came.
    EXPECT_EQ(BulkEndMessage(run), "");
    EXPECT_TRUE(BulkSummary(run).startsWith("Cancelled after line 2 of 4")) << BulkSummary(run).toStdString();
}

TEST_F(BulkRunTest, WithoutWritingNothingChanges) {
    // S1 and S2 would fill both places of H1, so S3, who wishes for nothing but HIST, gets no
    // schedule even though the table stays empty.
    const BulkRun run = runLines({"S1,MATH,HIST", "S2,MATH,HIST", "S3,HIST"}, {.write = false});
    EXPECT_EQ(allRows(), "");
    // The places the earlier students would take still count.
    EXPECT_EQ(run.results[2].kind, BulkStudentResult::NoSchedule);
    EXPECT_TRUE(BulkSummary(run).startsWith("Students that would be enrolled: 2\n"));
    EXPECT_TRUE(BulkSummary(run).endsWith("Nothing was written."));
}

TEST_F(BulkRunTest, AnOrdinaryUserSchedulesOnlyHimself) {
    // Other students' lines are refused before their students are looked up.
    const BulkRun run = runLines({"S1,MATH", "S2,MATH", "Nobody,MATH"}, {.onlyStudent = "S2"});
    EXPECT_EQ(allRows(), "S2:M1");
    ASSERT_EQ(run.results.size(), 3);
    for (int i : {0, 2}) {
        EXPECT_EQ(run.results[i].kind, BulkStudentResult::Refused);
        EXPECT_EQ(run.results[i].note, "not your own line: only an administrator schedules other students");
    }
}

// The small demo school and its own wish list: nobody ends with a clash or in a class over its
// capacity, and each student gets what the Class Selector's search and enroll would give him.
TEST(DemoBulkRun, NoClashNoOverfullClassSameAsOneByOne) {
    qvtest::ConfigScope cfg;
    qvtest::TempFolder dir;
    GenerateDemoSchool(dir.file("bulk"), DemoSize::Small);
    QDir().mkpath(dir.file("single"));
    // The copy is made before the bulk run, so both databases start from the same enrollments and
    // seats.
    ASSERT_TRUE(QFile::copy(dir.file("bulk/Quorvin.db"), dir.file("single/Quorvin.db")));
    const BulkWishFile file = ReadBulkWishFile(dir.file("bulk/Reports/") + DemoWishListName);
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.lines.size(), 200);

    TDM bulk;
    bulk.connectTo(dir.file("bulk"));
    NullProgress progress;
    const BulkRun run = RunBulkSchedule(bulk, file.lines, progress);
    EXPECT_EQ(run.status, BulkRun::Done);
    EXPECT_EQ(run.count(BulkStudentResult::Refused), 0);
    // Keeps the checks below from passing on a run that enrolled next to nobody.
    EXPECT_GT(run.count(BulkStudentResult::Enrolled), 50);

    for (const BulkWishLine& line : file.lines) {
        // Reads the student's classes back from the database and compares each pair once.
        // ClassesClash is asked in both directions, so the check does not rely on it being
        // symmetric.
        const std::vector<ClassSlot> mine = LoadStudentClassSlots(bulk, line.student);
        for (size_t i = 0; i < mine.size(); ++i)
            for (size_t j = i + 1; j < mine.size(); ++j)
                EXPECT_FALSE(ClassesClash(mine[i], mine[j]) || ClassesClash(mine[j], mine[i]))
                    << line.student.toStdString() << ": " << mine[i].key.toStdString() << " and "
                    << mine[j].key.toStdString();
    }
    // The inner query gives one row for each class with more students than places; the outer one
    // counts those classes.
    EXPECT_EQ(bulk.DB
                  .scalar("SELECT COUNT(*) FROM (SELECT c.Class FROM Classes c JOIN StudentClasses sc "
                          "ON sc.Class = c.Class GROUP BY c.Class, c.Capacity HAVING COUNT(*) > c.Capacity)")
                  .toInt(),
              0);

    // The first students one at a time through PossibleSchedules and EnrollInSchedule.
    constexpr int kCompared = 60;
    // Only the first schedule is used below, so the search may stop after one.
    cfg->MaxScheduleTries = 1;
    TDM single;
    single.connectTo(dir.file("single"));
    QStringList students;
    // The order of the file matters, because each enrollment takes seats the next student would
    // otherwise find. Later lines cannot change what earlier ones got, so the first 60 can be
    // compared with the full bulk run.
    for (int i = 0; i < kCompared; ++i) {
        const BulkWishLine& line = file.lines[i];
        students << line.student;
        const QStringList lines = PossibleSchedules(single, line.wish, line.student, progress, false);
        // No schedule means no enrollment here, as in the bulk run.
        if (!lines.isEmpty()) {
            EXPECT_TRUE(EnrollInSchedule(single, lines.first(), line.student));
        }
    }
    const auto rowsOf = [&](TDM& dm) {
        QStringList rows;
        for (const QString& s : std::as_const(students))
            for (const QVariant& c :
                 dm.DB.column("SELECT Class FROM StudentClasses WHERE StudentID = ? ORDER BY Class", {s}))
                rows << s + ':' + c.toString();
        return rows;
    };
    EXPECT_EQ(rowsOf(bulk), rowsOf(single));
}

} // namespace
