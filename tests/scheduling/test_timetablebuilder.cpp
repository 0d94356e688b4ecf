/*
 * Each test runs against a small school database that the fixture fills with class times, types,
 * classes, a student and a group. A test changes the schedule's filters, the settings or the rows
 * and then builds a fresh planner model, since a model shows only what held when it was built. The
 * checks read the model's days, row times and items, where breaks are background items and class
 * meetings are the rest. Two tests go below the full build, to the selection SQL and to the step
 * that adds class blocks.
 */
#include "core/common/display.h"
#include "core/datastore/engineerror.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/schedulegrid.h"
#include "core/scheduling/timetablebuilder.h"
#include "schoolfixture.h"

using namespace qv;

namespace {

// Passed as the current date, so the first of the five columns is the one marked as today.
const QDate Monday(2024, 3, 4);

class Timetable : public qvtest::SchoolTest {
protected:
    void SetUp() override {
        SchoolTest::SetUp();
        addTime("08:00", "09:00");
        addTime("09:00", "10:00");
        addTime("10:00", "10:30", {}, true, "Recess");
        // This break is entered for Friday alone, unlike Recess, whose day list is empty. It gives
        // no row time of its own: the expected rows stop at 10:30.
        addTime("12:00", "12:30", "Fr", true, "Assembly");
        addType("ALG", 255);
        addType("PLAIN");
        addClass("MATH", "Mo,We", "08:00", "09:00", "B12", 65280, "ALG", "Algebra I");
        // ART gets no colour from itself (-1) or from its type, which lets the tests see the
        // fallbacks. Its last argument is the capacity, so two enrolments fill it.
        addClass("ART", "Tu", "08:00", "10:00", "A1", -1, "PLAIN", "Art", {}, 2);
        addClass("GYM", "Fr", "09:00", "10:00", "G1", 16711680, {}, "Gym", {}, 1);
        addClass("SAT", "Sa", "08:00", "09:00");
        addStudent("S1", "Ann", 8421504);
        addGroup("G1", 4210752);
        // The third argument marks the enrolment as tentative; the GYM one is firm.
        enroll("S1", "ART", true);
        enroll("S1", "GYM");
        settings.daysOfWeek = "Mo,Tu,We,Th,Fr";
    }

    PlannerModel build(bool showAll = false) {
        return BuildTimetable(*db, schedule, settings, showAll, Monday);
    }

    // The class blocks (breaks left out) as "key@day".
    static QStringList blocks(const PlannerModel& m) {
        // A class gives one entry per meeting day, so MATH gives two. Sorting keeps the
        // comparisons independent of the order in which the items were added.
        QStringList out;
        for (const PlannerItem& it : m.items())
            if (!it.background) out << it.key + "@" + m.days()[it.day].caption;
        out.sort();
        return out;
    }
    // Returns the first block with the key, so for MATH the day is left open. The reference must
    // not outlive the model: with block(build(), key), read the field within the same expression.
    static const PlannerItem& block(const PlannerModel& m, const QString& key) {
        for (const PlannerItem& it : m.items())
            if (it.key == key) return it;
        throw std::runtime_error("no block");
    }

    TSchedule schedule;
    TimetableSettings settings;
};

} // namespace

TEST_F(Timetable, DaysRowsBreaksAndBlocks) {
    const PlannerModel m = build();
    ASSERT_EQ(m.dayCount(), 5);
    EXPECT_TRUE(m.days()[0].today);
    EXPECT_FALSE(m.days()[1].today);
    EXPECT_EQ(m.rowTimes(), QList<QTime>({QTime(8, 0), QTime(9, 0), QTime(10, 0), QTime(10, 30)}));
    // Saturday is no column, so SAT shows nowhere; MATH meets twice.
    EXPECT_EQ(blocks(m), QStringList({"ART@Tu", "GYM@Fr", "MATH@Mo", "MATH@We"}));

    int breaks = 0;
    for (const PlannerItem& it : m.items()) {
        if (!it.background) continue;
        ++breaks;
        EXPECT_TRUE(it.fixedPosition);
        EXPECT_EQ(it.color, ColorFromBgr(ColorSilver));
        const bool recess = it.begin == QTime(10, 0);
        // The caption stands only in the first column and the other four are blank. Assembly is
        // therefore captioned under Monday, although it was entered for Friday.
        EXPECT_EQ(it.text, it.day == 0 ? (recess ? "Recess" : "Assembly") : "");
    }
    // 2 breaks times 5 columns.
    EXPECT_EQ(breaks, 10); // every break, of any day, in every column

    const PlannerItem& math = block(m, "MATH");
    EXPECT_EQ(math.text, "Algebra I\r\nRm: B12\r\n");
    EXPECT_EQ(math.begin, QTime(8, 0));
    EXPECT_EQ(math.end, QTime(9, 0));
    EXPECT_FALSE(math.fixedPosition);
}

TEST_F(Timetable, Colours) {
    PlannerModel m = build();
    // The type's colour wins over the class's own.
    EXPECT_EQ(block(m, "MATH").color, ColorFromBgr(255));
    EXPECT_EQ(block(m, "MATH").textColor, ContrastTextColor(ColorFromBgr(255)));
    EXPECT_EQ(block(m, "GYM").color, ColorFromBgr(16711680));
    // No colour anywhere: the timetable's default.
    EXPECT_FALSE(block(m, "ART").color.isValid());
    EXPECT_FALSE(block(m, "ART").textColor.isValid());

    // Without a colour of its own, the class takes the student's, or the group's.
    schedule.StudentFilter = "S1";
    m = build();
    EXPECT_EQ(block(m, "ART").color, ColorFromBgr(8421504));
    EXPECT_EQ(block(m, "GYM").color, ColorFromBgr(16711680));
    // With scheduling type 1 the same StudentFilter field is looked up as a group, so G1's colour
    // replaces S1's.
    settings.schedulingType = 1;
    schedule.StudentFilter = "G1";
    EXPECT_EQ(block(build(), "ART").color, ColorFromBgr(4210752));
}

TEST_F(Timetable, ShowAllClassesMarksTheFilterKeysClassesWhite) {
    const QColor white = ColorFromBgr(ColorWhite), silver = ColorFromBgr(ColorSilver);
    // On its own this expression would leave only MATH. Showing all classes keeps the other blocks
    // and uses the separate RoomFilter key to decide which are white, overriding even the colour
    // of MATH's type.
    schedule.Filter = TSchedule::RoomExpression("B12");
    schedule.RoomFilter = "B12";
    PlannerModel m = build(true);
    EXPECT_EQ(blocks(m), QStringList({"ART@Tu", "GYM@Fr", "MATH@Mo", "MATH@We"}));
    EXPECT_EQ(block(m, "MATH").color, white);
    EXPECT_EQ(block(m, "ART").color, silver);
    // Comparisons are exact.
    schedule.RoomFilter = "b12";
    EXPECT_EQ(block(build(true), "MATH").color, silver);

    // One key is set at a time, so that a white block can only come from the key under test.
    schedule.RoomFilter.clear();
    schedule.StudentFilter = "S1";
    m = build(true);
    EXPECT_EQ(block(m, "ART").color, white);
    EXPECT_EQ(block(m, "GYM").color, white);
    EXPECT_EQ(block(m, "MATH").color, silver);
    schedule.StudentFilter.clear();
    schedule.InstructorFilter = "SMITH";
    // The row is changed directly in the database, and the next build picks it up. With the
    // student key cleared, only the instructor can make GYM white.
    db->exec("UPDATE Classes SET Instructor = 'SMITH' WHERE Class = 'GYM'");
    EXPECT_EQ(block(build(true), "GYM").color, white);
}

TEST_F(Timetable, BoldTentativeAndFixed) {
    // Raises ART from one enrolment to its capacity of two. S2 has no student row and still
    // counts.
    enroll("S2", "ART");
    // ART: 2 enrolled of 2; GYM: 1 of 1; MATH: 0 of 20.
    PlannerModel m = build();
    EXPECT_TRUE(block(m, "ART").bold);
    EXPECT_TRUE(block(m, "GYM").bold);
    EXPECT_FALSE(block(m, "MATH").bold);
    settings.schedulingType = 1;
    // MATH is empty with 20 places, so bold does not depend on full enrolment under this
    // scheduling type.
    EXPECT_TRUE(block(build(), "MATH").bold);
    settings.schedulingType = 0;

    schedule.StudentFilter = "S1";
    EXPECT_FALSE(block(build(), "ART").image); // the setting is off
    settings.tentativeUserScheduling = true;
    m = build();
    // The image needs the setting, a student filter and a tentative enrolment of that student.
    // GYM's enrolment is firm and S1 is not in MATH, so neither shows it.
    EXPECT_TRUE(block(m, "ART").image);
    EXPECT_FALSE(block(m, "GYM").image);
    EXPECT_FALSE(block(m, "MATH").image);

    settings.isAdministrator = false;
    EXPECT_TRUE(block(build(), "MATH").fixedPosition);
}

TEST_F(Timetable, SelectionByFilterAndTermOrDate) {
    // Filter is what selects rows; StudentFilter stays empty in this test.
    schedule.Filter = TSchedule::StudentExpression("S1");
    EXPECT_EQ(blocks(build()), QStringList({"ART@Tu", "GYM@Fr"}));
    const TimetableSelection selection = TimetableSelectionSql(schedule, false);
    EXPECT_EQ(selection.sql,
              "SELECT Classes.Class,Classes.ClassType,Classes.Days,Classes.Room,Classes.Instructor,"
              "Classes.Color,Classes.StartTime,Classes.EndTime,Classes.Capacity,Classes.Description,"
              "Classes.Notes FROM StudentClasses SC JOIN Classes ON (SC.Class = Classes.Class) "
              "WHERE SC.StudentID = ?");
    // The student ID travels as a bound value in the order of the placeholders and does not appear
    // in the SQL text.
    EXPECT_EQ(selection.binds, QVariantList({"S1"}));
    // Show all ignores the filter.
    EXPECT_EQ(blocks(build(true)).size(), 4);

    db->exec("UPDATE Classes SET Term = 'Fall' WHERE Class IN ('MATH', 'GYM')");
    // The rows say "Fall", so terms match regardless of case, unlike the room key. The term
    // narrows the student filter further: ART has no term and drops out, and S1 does not take
    // MATH.
    schedule.TermFilter = "FALL";
    EXPECT_EQ(blocks(build()), QStringList({"GYM@Fr"}));
    schedule.Filter.clear();
    EXPECT_EQ(blocks(build()), QStringList({"GYM@Fr", "MATH@Mo", "MATH@We"}));

    setClassDates("ART", "2024-01-01", "2024-06-30");
    // Type 1 replaces the term test with the date test. TermFilter is still "FALL", yet ART
    // appears without a term because its dates enclose 4 March.
    schedule.DateFilterType = 1;
    schedule.DateFilter = "2024-03-04";
    EXPECT_EQ(blocks(build()), QStringList({"ART@Tu"}));
    EXPECT_EQ(TimetableStatusTexts(schedule).termOrDate, "Date: 2024-03-04");
    schedule.DateFilterType = 0;
    EXPECT_EQ(TimetableStatusTexts(schedule).termOrDate, "Term: FALL");
}

TEST_F(Timetable, ARejectedFilterThrowsAndAddsNoBlock) {
    schedule.Filter = "NoSuchColumn = 1";
    schedule.SQLFilter = schedule.Filter;
    PlannerModel m;
    // The days are set by hand because AddClassBlocks is called without BuildTimetable. That
    // leaves the model in the test's hands after the throw, so it can be checked for half-added
    // blocks.
    m.setDays(TimetableDays(settings.daysOfWeek, Monday));
    EXPECT_THROW(AddClassBlocks(m, *db, schedule, settings, false), EngineError);
    EXPECT_EQ(m.itemCount(), 0);
    EXPECT_EQ(TimetableStatusTexts(schedule).filter, "SQL: NoSuchColumn = 1 ");
}

TEST_F(Timetable, ALastClassTimeEndingAtMidnightRunsToTheEndOfTheDay) {
    db->exec("DELETE FROM ClassTimes");
    addTime("22:00", "00:00");
    // As a plain time, 00:00 would sort before 22:00, so the closing row uses the last millisecond
    // QTime can hold.
    EXPECT_EQ(build().rowTimes(), QList<QTime>({QTime(22, 0), QTime(23, 59, 59, 999)}));
    db->exec("DELETE FROM ClassTimes");
    // Without class times there is no closing row either.
    EXPECT_EQ(build().rowCount(), 0);
}
