/*
 * Checks how the classes of a database are placed into the cells of a weekly schedule grid. Tests
 * take a grid from freshGrid(), fill one day column or all of them under some filter, and compare
 * the texts that column() reads back. The order in freshGrid() counts: time rows first, then day
 * columns, then a clearing pass, and classes are placed after that. The classes, types and student
 * stored by SetUp are shared, and some tests add to or change them before filling.
 */
#include "core/scheduling/gridfill.h"
#include "core/scheduling/schedulegrid.h"
#include "core/scheduling/timerows.h"
#include "schoolfixture.h"

using namespace qv;

namespace {

// A part in braces vanishes with its label when its field is empty, so MATH, with neither room nor
// notes, shows just "Algebra I".
const QString Template = QStringLiteral("%Class%\r\n{Rm: %Room%\r\n}{Notes: %Notes%}");

class GridFill : public qvtest::SchoolTest {
protected:
    void SetUp() override {
        SchoolTest::SetUp();
        addTime("08:00", "09:00");
        addTime("09:00", "10:00");
        addTime("10:00", "10:30", {}, true, "Recess");
        addTime("10:30", "11:30");
        addTime("07:00", "08:00", "Mo"); // a class time of one day is no row
        addType("ALG", 255);
        addType("PLAIN");
        // MATH has both its own colour, 65280, and that of its type, 255, so a test can tell which
        // one is used.
        addClass("MATH", "Mo,We", "08:00", "09:00", {}, 65280, "ALG", "Algebra I");
        // ART covers two rows, and its type has no colour, which leaves its own 16711680 to be
        // shown.
        addClass("ART", "Tu", "08:00", "10:00", {}, 16711680, "PLAIN", "Art", "Paint");
        addClass("LONG", "Mo", "10:30", "11:30", "R1", -1, {}, "Long", "N");
        // LATE begins inside the 10:30 row rather than at its start, and SAT falls on a day
        // without a column; the expected texts contain neither.
        addClass("LATE", "Mo", "11:00", "12:30");
        addClass("SAT", "Sa", "08:00", "09:00");
        addStudent("S1", "Ann");
        enroll("S1", "ART");
        enroll("S1", "MATH");
        // An enrollment that names no class must add nothing to the student's columns.
        enroll("S1", {});
    }

    // Row 0 is the heading, so the four time rows are rows 1 to 4; Mo, Tu and We are columns 2, 3
    // and 4.
    ScheduleGrid freshGrid() {
        ScheduleGrid g;
        LoadTimeRows(g, ReadTimeRows(*db), "hh:nn");
        SetDayColumns(g, {"Mo", "Tu", "We"});
        ClearScheduleGrid(g);
        return g;
    }

    QStringList column(const ScheduleGrid& g, int col) {
        QStringList texts;
        for (int r = 1; r < g.rowCount(); ++r)
            texts << g.cell(r, col);
        return texts;
    }
};

} // namespace

TEST_F(GridFill, PlacesEveryClassOfItsDayWithTextAndColour) {
    ScheduleGrid g = freshGrid();
    ASSERT_EQ(g.rowCount(), 5);
    const GridFillResult r = FillAllDayColumns(g, {}, {}, {}, *db, Template);
    EXPECT_FALSE(r.filterRejected);
    // LONG has a single row, so its three template lines are joined with blanks in one cell.
    EXPECT_EQ(column(g, 2), QStringList({"Algebra I", "", "Recess", "Long Rm: R1 Notes: N"}));
    // ART has a cell per line over its two rows. The break's text stands in the Monday column
    // alone.
    EXPECT_EQ(column(g, 3), QStringList({"Art", "Notes: Paint", "", ""}));
    EXPECT_EQ(column(g, 4), QStringList({"Algebra I", "", "", ""}));
    // The type's colour wins over the class's own; a class without either leaves white.
    EXPECT_EQ(g.cellColor(1, 2), 255u);
    EXPECT_EQ(g.cellColor(1, 3), 16711680u);
    EXPECT_EQ(g.cellColor(2, 3), 16711680u);
    EXPECT_EQ(g.cellColor(4, 2), ColorWhite);
    // The break still colours Tuesday's cell, although that cell has no text.
    EXPECT_EQ(g.effectiveColor(3, 3), ColorSilver);

    // Clearing takes the classes away and keeps the break.
    ClearScheduleGrid(g);
    EXPECT_EQ(column(g, 2), QStringList({"", "", "Recess", ""}));
    EXPECT_EQ(column(g, 3), QStringList({"", "", "", ""}));
}

TEST_F(GridFill, StudentFilterWithOrWithoutBlanksAroundTheEqualsSign) {
    const QString filters[] = {"StudentID = 'S1'", "StudentID='S1'",       "studentid  =  'S1'",
                               "Name='Ann'",       "WHERE StudentID='S1'", "Group='S1'"};
    for (const QString& f : filters) {
        ScheduleGrid g = freshGrid();
        FillAllDayColumns(g, {}, {}, f, *db, Template);
        EXPECT_EQ(column(g, 2), QStringList({"Algebra I", "", "Recess", ""})) << f.toStdString();
        EXPECT_EQ(column(g, 3), QStringList({"Art", "Notes: Paint", "", ""})) << f.toStdString();
    }
    // A doubled quote inside the value stands for one quote in the key.
    EXPECT_EQ(ParseGridFilterKey("StudentID = 'O''Brien'").key, "O'Brien");
    EXPECT_EQ(ParseGridFilterKey("Room = 'B12'").kind, GridFilterKey::Kind::Condition);
    // Only the whole form is a student's: a condition that mentions one stays a condition.
    EXPECT_EQ(ParseGridFilterKey("StudentID = 'S1' AND x").kind, GridFilterKey::Kind::Condition);
    // The student form sits inside a quoted value here and must not be picked out of it.
    EXPECT_EQ(ParseGridFilterKey("Notes <> 'Name=''Ann'''").kind, GridFilterKey::Kind::Condition);

    // No such student: nothing is placed.
    ScheduleGrid g = freshGrid();
    FillAllDayColumns(g, {}, {}, "Name='Nobody'", *db, Template);
    EXPECT_EQ(column(g, 2), QStringList({"", "", "Recess", ""}));
}

TEST_F(GridFill, ClassListReplacesTheStudentsClasses) {
    ScheduleGrid g = freshGrid();
    // S1 is not enrolled in LONG, yet it appears because the list decides. Column 3 stays empty
    // since only column 2 is filled.
    FillDayColumn(g, 2, "LONG, MATH", {}, "WHERE StudentID='S1'", *db, Template);
    EXPECT_EQ(column(g, 2), QStringList({"Algebra I", "", "Recess", "Long Rm: R1 Notes: N"}));
    EXPECT_EQ(column(g, 3), QStringList({"", "", "", ""}));
}

TEST_F(GridFill, LaterClassesOverwriteEarlierOnes) {
    addClass("A1", "Tu", "10:30", "11:30", {}, -1, {}, "First");
    addClass("B1", "Tu", "10:30", "11:30", {}, -1, {}, "Second");
    addStudent("S2");
    // Enrolled in the opposite order of the keys: the key order decides, not the insertion.
    enroll("S2", "B1");
    enroll("S2", "A1");
    // The two filters reach the classes in different ways, by a condition and by enrollment, and
    // must agree on the order.
    for (const char* filter : {"Class IN ('A1','B1')", "StudentID = 'S2'"}) {
        ScheduleGrid g = freshGrid();
        FillDayColumn(g, 3, {}, {}, filter, *db, Template);
        EXPECT_EQ(g.cell(4, 3), "Second") << filter;
    }
}

TEST_F(GridFill, ConditionsAndTermOrDate) {
    db->exec("UPDATE Classes SET Term = 'Fall' WHERE Class IN ('MATH','LONG')");
    setClassDates("ART", "2024-01-01", "2024-06-30");
    ScheduleGrid g = freshGrid();
    // Both conditions must hold: MATH has the term but not the room, so LONG alone remains.
    FillAllDayColumns(g, {}, " UPPER(Term) = UPPER('FALL')", "Room = 'R1'", *db, Template);
    EXPECT_EQ(column(g, 2), QStringList({"", "", "Recess", "Long Rm: R1 Notes: N"}));

    g = freshGrid();
    // The student is also enrolled in MATH, but only ART was given dates around 1 March.
    FillAllDayColumns(g, {}, " StartDate <= '2024-03-01' AND EndDate >= '2024-03-01'", "StudentID = 'S1'",
                      *db, Template);
    EXPECT_EQ(column(g, 2), QStringList({"", "", "Recess", ""}));
    EXPECT_EQ(column(g, 3), QStringList({"Art", "Notes: Paint", "", ""}));
}

TEST_F(GridFill, ARejectedConditionPlacesNothing) {
    // A grid of every class would pass for the filtered one.
    ScheduleGrid g = freshGrid();
    // The bad column comes back as a flag and a message in the result, not as an exception.
    const GridFillResult r = FillAllDayColumns(g, {}, {}, "NoSuchColumn = 1", *db, Template);
    EXPECT_TRUE(r.filterRejected);
    EXPECT_FALSE(r.rejection.isEmpty());
    EXPECT_EQ(column(g, 2), QStringList({"", "", "Recess", ""}));
    // A condition may name the table, as on the table component.
    g = freshGrid();
    EXPECT_FALSE(FillAllDayColumns(g, {}, {}, "Classes.Room = 'R1'", *db, Template).filterRejected);
    EXPECT_EQ(column(g, 2), QStringList({"", "", "Recess", "Long Rm: R1 Notes: N"}));
}
