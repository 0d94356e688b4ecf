/*
 * Checks the filter settings of a timetable view: TSchedule reads them from the [Defaults] section
 * on Load(), writes them back when it is destroyed, and turns them into SQL conditions and a short
 * description. Tests write a settings file in a temporary folder, load it and compare the fields.
 * As destruction writes to the file, the order in which objects go out of scope matters.
 */
#include "core/common/clock.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "configscope.h"
#include "core/scheduling/schedule.h"
#include "scriptedprompter.h"
#include "tempfolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// ASSERT_TRUE needs a function returning void and leaves only this helper, so a test goes on after
// a failed open. The file is flushed and closed when f goes out of scope.
void writeIni(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The destructor restores the clock even when a failed ASSERT leaves the test early; otherwise
// later tests would run at the fixed time.
struct ClockScope {
    explicit ClockScope(const QDateTime& at) { Clock::set(at); }
    ~ClockScope() { Clock::reset(); }
};

} // namespace

TEST(Schedule, LoadReadsTheNineKeys) {
    qvtest::TempFolder dir;
    const QString ini = dir.file("Quorvin.Ini");
    writeIni(ini, "[Defaults]\nFilter=Room = 'B1'\nTermFilter=Fall\nDateFilter=2024-09-02\n"
                  "RoomFilter=B1\nClassFilter=C1\nStudentFilter=S1\nInstructorFilter=I1\n"
                  "SQLFilter=Days = 'Mo'\nDateFilterType=1\n");
    // Declared after dir, s is destroyed first and so still finds its folder when it saves.
    TSchedule s(ini);
    s.Load();
    EXPECT_EQ(s.Filter, "Room = 'B1'");
    EXPECT_EQ(s.TermFilter, "Fall");
    EXPECT_EQ(s.DateFilter, "2024-09-02");
    EXPECT_EQ(s.RoomFilter, "B1");
    EXPECT_EQ(s.ClassFilter, "C1");
    EXPECT_EQ(s.StudentFilter, "S1");
    EXPECT_EQ(s.InstructorFilter, "I1");
    EXPECT_EQ(s.SQLFilter, "Days = 'Mo'");
    EXPECT_EQ(s.DateFilterType, 1);
}

TEST(Schedule, MissingKeysTakeDefaultsAndTheDateIsToday) {
    ClockScope clock(QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
    qvtest::TempFolder dir;
    const QString ini = dir.file("Quorvin.Ini");
    // The section exists but holds none of the keys that are read.
    writeIni(ini, "[Defaults]\nShowTips=1\n");
    TSchedule s(ini);
    s.Load();
    EXPECT_EQ(s.DateFilter, "2025-03-04");
    EXPECT_EQ(s.DateFilterType, 0);
    EXPECT_TRUE(s.Filter.isEmpty());
    EXPECT_TRUE(s.TermFilter.isEmpty());
    EXPECT_TRUE(s.SQLFilter.isEmpty());
}

TEST(Schedule, OnlyTheFirstLoginIDBecomesStudentID) {
    struct Case {
        QByteArray stored;
        QString loaded;
    };
    const Case cases[] = {
        {"LoginID = 'x'", "StudentID = 'x'"},
        {"LoginID = 'a' OR LoginID = 'b'", "StudentID = 'a' OR LoginID = 'b'"},
        {"loginid = 'x'", "loginid = 'x'"}, // case-sensitive
        {"Room = 'LoginID'", "Room = 'StudentID'"},
    };
    // The first match is replaced as plain text, without regard to SQL: a second LoginID stays,
    // and one inside a quoted value is changed too.
    for (const Case& c : cases) {
        qvtest::TempFolder dir;
        const QString ini = dir.file("Quorvin.Ini");
        writeIni(ini, "[Defaults]\nFilter=" + c.stored + "\n");
        TSchedule s(ini);
        s.Load();
        EXPECT_EQ(s.Filter, c.loaded) << c.stored.constData();
    }
}

TEST(Schedule, SaveOnDestructionRoundTrips) {
    qvtest::TempFolder dir;
    const QString ini = dir.file("Quorvin.Ini");
    writeIni(ini, "; mine\n[Options]\nDataPath=/x/\n");
    {
        // Nothing saves explicitly; the end of this block destroys s, and that has to happen
        // before t loads the file.
        TSchedule s(ini);
        s.Filter = "Class = 'O''Neil'";
        s.TermFilter = "Spring";
        s.DateFilter = "2024-01-31";
        s.ClassFilter = "O'Neil";
        s.SQLFilter = "Days = 'Mo'\nAND Room = 'A'";
        s.DateFilterType = 1;
    }
    TSchedule t(ini);
    t.Load();
    EXPECT_EQ(t.Filter, "Class = 'O''Neil'");
    EXPECT_EQ(t.TermFilter, "Spring");
    EXPECT_EQ(t.DateFilter, "2024-01-31");
    EXPECT_EQ(t.ClassFilter, "O'Neil");
    // A line break would split the settings file; the condition keeps its meaning on one line.
    EXPECT_EQ(t.SQLFilter, "Days = 'Mo' AND Room = 'A'");
    EXPECT_EQ(t.DateFilterType, 1);
    // Saving replaces its own keys and leaves other sections as they were.
    IniFile file(ini);
    EXPECT_EQ(file.readString("Options", "DataPath"), "/x/");
    EXPECT_EQ(file.readString("Defaults", "DateFilterType"), "1");
}

TEST(Schedule, AWriteFailureAtShutdownIsShownNotThrown) {
    qvtest::PrompterScope prompts;
    qvtest::TempFolder dir;
    { TSchedule s(dir.file("missing/folder/Quorvin.Ini")); }
    // The folder does not exist, so the write fails inside the destructor. An exception leaving it
    // would end the program, hence a message box.
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_EQ(prompts->boxes()[0].caption, "Write error");
}

TEST(Schedule, TermDateCondition) {
    struct Case {
        int type;
        QString term, date, expected;
    };
    const Case cases[] = {
        {0, "Fall", "2024-09-02", " UPPER(Term) = UPPER('Fall')"},
        {0, "O'Day", "", " UPPER(Term) = UPPER('O''Day')"},
        {0, "", "2024-09-02", ""},
        {1, "Fall", "2024-09-02", " StartDate <= '2024-09-02' AND EndDate >= '2024-09-02'"},
        {1, "Fall", "", ""},
        {2, "Fall", "2024-09-02", ""},
    };
    // Type 0 looks at the term alone and type 1 at the date alone, so the other value is ignored
    // even when set. An empty value or another type gives no condition at all, and a condition
    // starts with a blank.
    for (const Case& c : cases) {
        TSchedule s;
        s.DateFilterType = c.type;
        s.TermFilter = c.term;
        s.DateFilter = c.date;
        EXPECT_EQ(s.TermDateCondition(), c.expected) << c.type << " " << c.term.toStdString();
    }
}

TEST(Schedule, DescriptionTakesTheFirstKeyInItsOrder) {
    // Filters are added from the weakest to the strongest and none is cleared, so each new one has
    // to win over those already set.
    TSchedule s;
    EXPECT_EQ(s.Description(), "");
    s.SQLFilter = "Days = 'Mo'";
    EXPECT_EQ(s.Description(), "SQL: Days = 'Mo' ");
    s.InstructorFilter = "I1";
    EXPECT_EQ(s.Description(), "Instructor: I1 ");
    s.ClassFilter = "C1";
    EXPECT_EQ(s.Description(), "Class: C1 ");
    s.RoomFilter = "R1";
    EXPECT_EQ(s.Description(), "Room: R1 ");
    s.StudentFilter = "S1";
    EXPECT_EQ(s.Description(), "Student: S1 ");
}

TEST(Schedule, ExpressionFormsDoubleQuotes) {
    EXPECT_EQ(QuotedSql("O'Neil's"), "'O''Neil''s'");
    EXPECT_EQ(QuotedSql(""), "''");
    // The order differs from Description(): class, room, student, instructor, then SQL. Values are
    // quoted, while the SQL text is passed on as it stands.
    EXPECT_EQ(TSchedule::BuildExpression("C'1", "R", "S", "I", "x"), "Class = 'C''1'");
    EXPECT_EQ(TSchedule::BuildExpression("", "R'1", "S", "I", "x"), "Room = 'R''1'");
    EXPECT_EQ(TSchedule::BuildExpression("", "", "S'1", "I", "x"), "StudentID = 'S''1'");
    EXPECT_EQ(TSchedule::BuildExpression("", "", "", "I'1", "x"), "Instructor = 'I''1'");
    EXPECT_EQ(TSchedule::BuildExpression("", "", "", "", "Days = 'Mo'"), "Days = 'Mo'");
    EXPECT_EQ(TSchedule::BuildExpression("", "", "", "", ""), "");
}

TEST(Schedule, TheConfigurationOwnsTheRunsFilter) {
    qvtest::ConfigScope scope(false);
    // The hook has to be set before Load(), which creates the schedule through it.
    scope->Hooks.LoadSchedule = LoadSchedule;
    writeIni(scope.paths().PersonalFolder + "Quorvin.Ini", "[Defaults]\nRoomFilter=B2\n");
    EXPECT_FALSE(hasSchedule());
    scope->Load();
    ASSERT_TRUE(hasSchedule());
    EXPECT_EQ(schedule().RoomFilter, "B2");
    EXPECT_EQ(&schedule(), scope->Schedule.get());
}
