// A typed filter condition reads the same in every view: the timetable, the schedule grid, its
// CSV export and the filter dialog's check. Each class sits in a time and day of its own, so
// the grid shows every class it selects.
#include "core/config/inifile.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/sqlconditions.h"
#include "core/scheduling/clashrules.h"
#include "core/scheduling/classslot.h"
#include "core/scheduling/filterchoices.h"
#include "core/scheduling/gridfill.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/schedulegrid.h"
#include "core/scheduling/timerows.h"
#include "core/scheduling/timetablebuilder.h"
#include "core/scheduling/timetablecsv.h"
#include "schoolfixture.h"

#include "core/datastore/datamodule.h"

#include <QFile>
#include <QSet>

using namespace qv;

namespace {

// Passed as the date of the timetable, so the result does not depend on the day the tests run.
const QDate Monday(2024, 3, 4);

// Gives one small school to three views. timetable(), grid() and csv() each reduce their view to a
// sorted list of class keys, or to nullopt when the filter is refused, so a single expected value
// fits them all.
class FilterConditions : public qvtest::SchoolTest {
protected:
    // The base set-up comes first because the rows below need its database. The data module is
    // connected last, to a folder that is already filled.
    void SetUp() override {
        SchoolTest::SetUp();
        for (int h = 8; h < 12; ++h)
            addTime(QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')),
                    QStringLiteral("%1:00").arg(h + 1, 2, 10, QLatin1Char('0')));
        // Fall: AAA in R1, BBB in R3, CCC in R2. Spring: DDD in R1.
        addClass("AAA", "Mo", "08:00", "09:00", "R1", -1, {}, {}, {}, 20, "Fall");
        addClass("BBB", "Tu", "09:00", "10:00", "R3", -1, {}, {}, {}, 20, "Fall");
        addClass("CCC", "We", "10:00", "11:00", "R2", -1, {}, {}, {}, 20, "Fall");
        addClass("DDD", "Th", "11:00", "12:00", "R1", -1, {}, {}, {}, 20, "Spring");
        addStudent("S1", "Ann");
        enroll("S1", "BBB");
        enroll("S1", "DDD");
        // Supplies the day columns of the grid, in this order, and the list that the day numbers
        // of timetable items index into.
        settings.daysOfWeek = "Mo,Tu,We,Th,Fr";
        // With nothing else in a cell, its text can be compared directly with a class key.
        settings.cellTemplate = "%Class%";
        dm = std::make_unique<TDM>();
        dm->connectTo(folder.path());
    }
    void TearDown() override {
        // The data module is connected to the folder of the base fixture, so it is let go before
        // the base tears down.
        dm.reset();
        SchoolTest::TearDown();
    }

    // The classes on the timetable; nullopt when the filter is rejected.
    std::optional<QStringList> timetable(const TSchedule& s) {
        try {
            // A class that meets on several days gives several items, and the set folds them into
            // one key.
            QSet<QString> keys;
            const PlannerModel m = BuildTimetable(*db, s, settings, false, Monday);
            for (const PlannerItem& it : m.items())
                if (!it.background) keys.insert(it.key);
            QStringList out(keys.begin(), keys.end());
            // A QSet has no defined order, so the list is sorted before it is compared.
            out.sort();
            return out;
        } catch (const EngineError&) {
            return std::nullopt;
        }
    }
    std::optional<QStringList> grid(const TSchedule& s) {
        ScheduleGrid g;
        LoadTimeRows(g, ReadTimeRows(*db), "hh:nn");
        SetDayColumns(g, DayCodes(settings.daysOfWeek));
        const GridFillResult r = FillScheduleGrid(g, *db, s, settings.cellTemplate);
        QStringList out;
        // Row 0 and the fixed columns hold headings, not classes, and would add foreign text to
        // the list.
        for (int row = 1; row < g.rowCount(); ++row)
            for (int col = ScheduleGrid::FixedColumns; col < g.columnCount(); ++col)
                if (!g.cell(row, col).isEmpty()) out << g.cell(row, col);
        out.sort();
        // Here a refusal comes back as a flag and not as an exception. The cells are read first,
        // so the check can prove that nothing was placed.
        if (r.filterRejected) {
            EXPECT_TRUE(out.isEmpty()) << "a rejected filter places nothing";
            return std::nullopt;
        }
        return out;
    }
    // The CSV export of the data folder; the classes whose key starts a cell.
    std::optional<QStringList> csv(const QString& condition, const QString& term) {
        TimetableFilterSpec spec;
        spec.key = TimetableFilterSpec::Key::Sql;
        spec.value = condition;
        spec.term = term;
        const QString out = folder.path() + "/week.csv";
        // A file left by an earlier case would make a refused export look as if it had written
        // something.
        QFile::remove(out);
        if (!ExportTimetableCsv(folder.path(), spec, out)) {
            EXPECT_FALSE(QFile::exists(out));
            return std::nullopt;
        }
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QStringList found;
        // The quote before the key ties the match to the start of a quoted cell. The keys are
        // tried in alphabetical order, so the list needs no sorting.
        for (const char* key : {"AAA", "BBB", "CCC", "DDD"})
            if (text.contains(QStringLiteral("\"") + key)) found << key;
        return found;
    }

    std::unique_ptr<TDM> dm;
    TimetableSettings settings;
};

// Keeps a refused filter apart from an accepted one that selects nothing, which would be an empty
// list.
std::optional<QStringList> rejected() {
    return std::nullopt;
}

} // namespace

TEST_F(FilterConditions, OneConditionSelectsTheSameClassesEverywhere) {
    // AND binds tighter than OR, so joining the first condition to the term without brackets would
    // also let DDD in through Room = 'R1'. Brackets alone are not enough either: "1) OR (1" would
    // turn into (1) OR (1), which is well formed and true for all classes.
    const struct {
        const char* condition;
        const char* term;
        std::optional<QStringList> classes; // nullopt: rejected
    } cases[] = {
        // OR binds inside the condition, never with the term.
        {"Room = 'R1' OR Room = 'R3'", "FALL", QStringList{"AAA", "BBB"}},
        {"Room = 'R1' OR Room = 'R3'", "", QStringList{"AAA", "BBB", "DDD"}},
        // A trailing line comment ends before whatever is joined after it.
        {"Room = 'R1' -- the lab", "FALL", QStringList{"AAA"}},
        {"Room = 'R1'\n-- or the hall\nOR Room = 'R2'", "FALL", QStringList{"AAA", "CCC"}},
        {"Room = 'R1' /* the lab */", "SPRING", QStringList{"DDD"}},
        // A subquery on the student's enrollments is no student filter and no ambiguous column.
        {"Class IN (SELECT Class FROM StudentClasses WHERE StudentID = 'S1')", "", QStringList{"BBB", "DDD"}},
        {"Class IN (SELECT SC.Class FROM StudentClasses SC JOIN Students S ON S.StudentID = SC.StudentID "
         "WHERE Name='Ann')",
         "FALL", QStringList{"BBB"}},
        {"Classes.Room = 'R2'", "", QStringList{"CCC"}},
        // Conditions that cannot stand as one unit, or that the database rejects.
        {"1) OR (1", "FALL", rejected()},
        {"Room = 'R1'; DELETE FROM Classes", "", rejected()},
        {"Room = 'R1", "", rejected()},
        {"(Room = 'R1'", "", rejected()},
        {"NoSuchColumn = 1", "", rejected()},
    };
    for (const auto& c : cases) {
        const QString condition = QString::fromUtf8(c.condition);
        SCOPED_TRACE(condition.toStdString() + " / term " + c.term);
        TSchedule s;
        // Both fields get the condition, as a typed filter has to be the text shown as well as the
        // SQL applied.
        s.SQLFilter = s.Filter = condition;
        s.TermFilter = c.term;
        // The dialog's check must agree with the views: it says yes exactly where they give a
        // list.
        EXPECT_EQ(IsValidFilterSql(*dm, condition), c.classes.has_value());
        EXPECT_EQ(timetable(s), c.classes);
        EXPECT_EQ(grid(s), c.classes);
        EXPECT_EQ(csv(condition, c.term), c.classes);
        // A rejected filter is left for the user to mend.
        EXPECT_EQ(s.SQLFilter, condition);
    }
    // All four classes are still there, so the DELETE after the semicolon never ran in any view.
    EXPECT_EQ(dm->DB.scalar("SELECT COUNT(*) FROM Classes").toInt(), 4);
}

TEST_F(FilterConditions, AMultiLineConditionKeepsItsMeaningAcrossARestart) {
    // Mixes both kinds of line break, a comment holding the mark that closes a block comment, and
    // a literal holding two dashes, so a simple replacement of any of them would change the
    // meaning.
    const QString typed = "Room = 'R1' -- the lab\r\nOR Room = 'R3' -- */ tricky\nOR Notes = 'a -- b'";
    const QString ini = folder.path() + "/user.ini";
    {
        TSchedule s(ini);
        s.Filter = s.SQLFilter = typed;
        s.Save();
    }
    // A second object reads the file, so nothing can carry over from the memory of the one that
    // saved.
    TSchedule loaded(ini);
    loaded.Load();
    // The text is put on one line for the ini file, so its line comments have to be rewritten as
    // well.
    EXPECT_FALSE(loaded.Filter.contains('\n'));
    EXPECT_EQ(loaded.SQLFilter, loaded.Filter);
    EXPECT_TRUE(loaded.Filter.contains("'a -- b'")) << "a literal is not a comment";
    EXPECT_TRUE(IsValidFilterSql(*dm, loaded.Filter));
    // BBB is the telling one. If the first comment were still a line comment, it would swallow the
    // rest of the single line, and just AAA and DDD would be left.
    EXPECT_EQ(timetable(loaded), QStringList({"AAA", "BBB", "DDD"}));
    EXPECT_FALSE(loaded.NeverStored);
}

TEST(ConditionText, UnitsProblemsAndOneLineForms) {
    EXPECT_EQ(ConditionUnit("  "), "");
    // The line break before the closing bracket ends the trailing comment, which would otherwise
    // hide the bracket. A blank condition gives no brackets at all, since () is not valid SQL.
    EXPECT_EQ(ConditionUnit("a = 1 -- x"), "(a = 1 -- x\n)");
    // Brackets and semicolons are judged by where they stand: those in literals, quoted names or
    // comments do not count. Equal numbers are not enough, as "a = 1) OR (b = 2" closes a bracket
    // before one was opened.
    const struct {
        const char* condition;
        bool fine;
    } cases[] = {
        {"a = 1", true},
        {"(a = 1) OR (b = 2)", true},
        {"a = ')' AND b = \"(\"", true},
        {"a = 1 -- )", true},
        {"a = 1 /* ( */", true},
        {"[weird)name] = 1", true},
        {"a = 1) OR (b = 2", false},
        {"a = 1)", false},
        {"(a = 1", false},
        {"a = 1; DROP TABLE Classes", false},
        {"a = 'open", false},
        {"a = 1 /* open", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConditionUnitProblem(c.condition).isEmpty(), c.fine) << c.condition;

    EXPECT_EQ(OneLineCondition("a = 1 -- one\nOR b = 2"), "a = 1 /* one */ OR b = 2");
    EXPECT_EQ(OneLineCondition("a = 1 --*/x\r\nOR b = '--'"), "a = 1 /** /x */ OR b = '--'");
    EXPECT_EQ(OneLineCondition("a = 1"), "a = 1");
}

TEST_F(FilterConditions, OnlyTheFormsTheProgramWritesAreStudentFilters) {
    // The whole filter has to match one of the simple forms; anything added makes it a plain
    // condition. Doubled quotes in the value are undone, so 'O''Brien' gives O'Brien, and a form
    // that appears just inside a literal or a subquery does not count.
    const struct {
        const char* filter;
        FilterForm::Kind kind;
        const char* value;
    } cases[] = {
        {"StudentID = 'S1'", FilterForm::Kind::Student, "S1"},
        {"studentid='O''Brien'", FilterForm::Kind::Student, "O'Brien"},
        {"WHERE StudentID='S1'", FilterForm::Kind::Student, "S1"},
        {"WHERE Group='G1'", FilterForm::Kind::Student, "G1"},
        {"Name='Ann'", FilterForm::Kind::StudentName, "Ann"},
        {"Room = 'R1'", FilterForm::Kind::Room, "R1"},
        {"Instructor = 'Jones'", FilterForm::Kind::Instructor, "Jones"},
        {"Class = 'AAA'", FilterForm::Kind::Class, "AAA"},
        {"StudentID = 'S1' AND x", FilterForm::Kind::Condition, ""},
        {"Class IN (SELECT Class FROM StudentClasses WHERE StudentID = 'S1')", FilterForm::Kind::Condition,
         ""},
        {"Notes = 'Name=''Ann'''", FilterForm::Kind::Condition, ""},
        {"Room = 'R1' OR Room = 'R3'", FilterForm::Kind::Condition, ""},
    };
    for (const auto& c : cases) {
        const FilterForm f = ParseFilterForm(c.filter);
        EXPECT_EQ(f.kind, c.kind) << c.filter;
        EXPECT_EQ(f.value, c.value) << c.filter;
    }
    // The student's form on the timetable binds the key instead of splicing it.
    TSchedule s;
    s.Filter = TSchedule::StudentExpression("S1");
    const TimetableSelection sel = TimetableSelectionSql(s, false);
    EXPECT_TRUE(sel.sql.contains("SC.StudentID = ?")) << sel.sql.toStdString();
    // The key travels as a bound value, so quotes in it cannot affect the statement.
    EXPECT_EQ(sel.binds, QVariantList({"S1"}));
    EXPECT_EQ(timetable(s), QStringList({"BBB", "DDD"}));
    EXPECT_EQ(grid(s), QStringList({"BBB", "DDD"}));
}

TEST_F(FilterConditions, DayCodesMatchWithoutRegardToCase) {
    // As an import may write them; the clash tests already read them this way.
    db->exec("UPDATE Classes SET Days = 'mo,we' WHERE Class = 'AAA'");
    // Together with the row above this covers lower and upper case, while the day columns are
    // written as Mo and Tu.
    db->exec("UPDATE Classes SET Days = 'TU' WHERE Class = 'BBB'");
    TSchedule s;
    s.TermFilter = "FALL";
    // Keeps the day beside the key, because timetable() drops it and could not show that AAA
    // appears on two days.
    QStringList blocks;
    const PlannerModel m = BuildTimetable(*db, s, settings, false, Monday);
    for (const PlannerItem& it : m.items())
        if (!it.background) blocks << it.key + "@" + settings.daysOfWeek.split(',')[it.day];
    blocks.sort();
    EXPECT_EQ(blocks, QStringList({"AAA@Mo", "AAA@We", "BBB@Tu", "CCC@We"}));

    // The grid places classes by code of its own, so it is tested on the same rows as the
    // timetable.
    ScheduleGrid g;
    LoadTimeRows(g, ReadTimeRows(*db), "hh:nn");
    SetDayColumns(g, DayCodes(settings.daysOfWeek));
    FillScheduleGrid(g, *db, s, settings.cellTemplate);
    // Row 0 is the heading and Monday is column 2, so Wednesday falls in column 4, and 09:00, the
    // second time, in row 2.
    EXPECT_EQ(g.cell(1, 2), "AAA"); // Monday 08:00
    EXPECT_EQ(g.cell(1, 4), "AAA"); // Wednesday 08:00
    EXPECT_EQ(g.cell(2, 3), "BBB"); // Tuesday 09:00

    ClassSlot a, b;
    a.setDays("mo,we");
    b.setDays("We");
    EXPECT_TRUE(DaysOverlap(a, b));
}

TEST_F(FilterConditions, ANewUsersTermIsTheOneRunningToday) {
    // Gives the terms a gap from 1 to 2 June and clear outer ends, so that the table can ask
    // before, within, between and after them.
    db->exec("UPDATE Classes SET StartDate = '2024-01-08', EndDate = '2024-05-31' WHERE Term = 'Fall'");
    db->exec("UPDATE Classes SET StartDate = '2024-06-03', EndDate = '2024-08-30' WHERE Term = 'Spring'");
    // No class uses this term, so it must not be chosen while classes still have terms of their
    // own.
    db->exec("INSERT INTO Terms (TermID, Description) VALUES ('AUTUMN', 'x')");
    // The end date still belongs to the term. On 1 June no term is running, and Spring, which
    // starts on the 3rd, is taken over Fall, which ended the day before.
    const struct {
        QDate today;
        const char* term;
    } cases[] = {
        {QDate(2024, 3, 4), "Fall"},   // running
        {QDate(2024, 5, 31), "Fall"},  // last day
        {QDate(2024, 6, 1), "Spring"}, // between terms: the next one
        {QDate(2023, 12, 1), "Fall"},  // before all: the first to start
        {QDate(2025, 1, 1), "Spring"}, // after all: the last to end
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurrentTerm(*db, c.today), c.term) << c.today.toString().toStdString();
    db->exec("UPDATE Classes SET Term = NULL");
    EXPECT_EQ(CurrentTerm(*db, Monday), "AUTUMN"); // no class has one: the first term
    db->exec("DELETE FROM Terms");
    // With neither class terms nor listed terms the answer is an empty string, not an error.
    EXPECT_EQ(CurrentTerm(*db, Monday), "");

    // Only a user without any stored filter is new.
    const QString ini = folder.path() + "/user.ini";
    // Nothing has been written to this ini file yet, so loading must report that no filter was
    // stored.
    TSchedule fresh(ini);
    fresh.Load();
    EXPECT_TRUE(fresh.NeverStored);
    // Other personal keys in the same section (the tips, the data manager) are no stored filter.
    IniFile(ini).writeInteger("Defaults", "ShowTips", 1);
    IniFile(ini).writeInteger("Defaults", "LastTable", 0);
    // Each step loads into a new object, so the flag comes from the file and not from the load
    // before.
    TSchedule tipsOnly(ini);
    tipsOnly.Load();
    EXPECT_TRUE(tipsOnly.NeverStored);
    // The stored value is empty, yet it counts: a user who has cleared the filter is not new and
    // must not be treated as one.
    IniFile(ini).writeString("Defaults", "Filter", "");
    TSchedule stored(ini);
    stored.Load();
    EXPECT_FALSE(stored.NeverStored);
}
