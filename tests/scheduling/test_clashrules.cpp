/*
 * Checks the pure clash rules on ClassSlot values built in memory by slot(), with no database
 * behind them. Days, times of day and periods are tested on their own first, then combined in
 * ClassesClash, RoomBlocks and RoomClashes. Intervals are open at their ends, so ranges that
 * merely touch do not overlap. The period rule is not symmetric: the class passed first decides
 * whether dates may stand in for a term.
 */
#include "core/scheduling/clashrules.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Times are read as hh:mm and dates as ISO. A date left out is an empty string, which parses to an
// invalid QDate, and that is how the tests make an undated class.
ClassSlot slot(const QString& key, const QString& term, const QString& days, const QString& start,
               const QString& end, const QString& startDate = {}, const QString& endDate = {},
               const QString& room = {}) {
    ClassSlot s;
    s.key = key;
    s.term = term;
    s.room = room;
    s.setDays(days);
    s.setTimes(QTime::fromString(start, "hh:mm"), QTime::fromString(end, "hh:mm"));
    s.setDates(QDate::fromString(startDate, Qt::ISODate), QDate::fromString(endDate, Qt::ISODate));
    return s;
}

} // namespace

// Codes are separated by commas or blanks and compared without case. "MoWe" has no separator, so
// it is one code that equals itself but not "Mo". Two empty lists overlap, while an empty list and
// "Mo" do not.
TEST(ClashRules, DaysOverlapTable) {
    struct Case {
        const char* a;
        const char* b;
        bool expected;
    } cases[] = {
        {"Mo,We", "We,Fr", true},  {"Mo", "Tu", false},        {"", "", true},
        {"Mo,We", "we", true},     {"MoWe", "Mo", false},      {"Mo We", "We", true},
        {"Mo, We", "Fr,We", true}, {"\"Mo,We\"", "Mo", false}, {"Mo", "", false},
        {"Xx,Mo", "mo", true},     {"MoWe", "MoWe", true},
    };
    for (const Case& c : cases) {
        // The slot form and the plain string form must agree on the same input, so both are held
        // to one expected value.
        ClassSlot a, b;
        a.setDays(c.a);
        b.setDays(c.b);
        EXPECT_EQ(DaysOverlap(a, b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(DaysOverlap(QString(c.a), QString(c.b)), c.expected) << c.a << " / " << c.b;
    }
}

// The zero length case needs care: 09:30 to 09:30 lies inside 09:00 to 10:00 and would pass the
// plain test of start before the other's end on both sides, yet it must not overlap.
TEST(ClashRules, TimesOverlapTable) {
    struct Case {
        const char *s1, *e1, *s2, *e2;
        bool expected;
    } cases[] = {
        {"09:00", "10:00", "10:00", "11:00", false}, // touching
        {"09:00", "10:00", "09:30", "10:30", true},
        {"09:30", "10:30", "09:00", "10:00", true},
        {"09:00", "12:00", "10:00", "11:00", true}, // contains
        {"09:00", "10:00", "09:00", "10:00", true},
        {"09:30", "09:30", "09:00", "10:00", false}, // zero length
        {"11:00", "12:00", "09:00", "10:00", false},
    };
    for (const Case& c : cases) {
        ClassSlot a = slot("A", "T", "Mo", c.s1, c.e1), b = slot("B", "T", "Mo", c.s2, c.e2);
        EXPECT_EQ(TimesOverlap(a, b), c.expected) << c.s1 << "-" << c.e1 << " / " << c.s2 << "-" << c.e2;
    }
}

TEST(ClashRules, PeriodRules) {
    // Same term: dates are not consulted.
    ClassSlot a = slot("A", "Fall", "Mo", "09:00", "10:00", "2026-01-01", "2026-01-31");
    // January and March share no day, so a date check would deny this clash; the equal term alone
    // decides it.
    ClassSlot b = slot("B", "Fall", "Mo", "09:00", "10:00", "2026-03-01", "2026-03-31");
    EXPECT_TRUE(ClassesClash(a, b));

    // A without a term against B with a term: only the strict date rule, and never the other way.
    ClassSlot noTerm = slot("N", "", "Mo", "09:00", "10:00", "2026-01-10", "2026-02-10");
    ClassSlot inTerm = slot("T", "Fall", "Mo", "09:00", "10:00", "2026-02-01", "2026-03-01");
    EXPECT_TRUE(SamePeriod(noTerm, inTerm));
    // Swapping the arguments changes the answer although both ranges hold 1 to 10 February.
    // Callers have to pass the class being examined first.
    EXPECT_FALSE(SamePeriod(inTerm, noTerm));
    EXPECT_FALSE(ClassesClash(inTerm, noTerm));

    ClassSlot touching = slot("U", "Fall", "Mo", "09:00", "10:00", "2026-02-10", "2026-03-01");
    EXPECT_FALSE(DateRangesOverlap(noTerm, touching)); // ends the day the other starts
    ClassSlot undated = slot("D", "", "Mo", "09:00", "10:00");
    // Without a term the dates must decide, and missing dates never count as an overlap here.
    EXPECT_FALSE(SamePeriod(undated, inTerm));
    EXPECT_TRUE(SamePeriod(undated, slot("E", "", "Tu", "09:00", "10:00"))); // two empty terms are equal
}

TEST(ClashRules, ClassClashesWithItselfAndRoomTests) {
    ClassSlot a = slot("A", "Fall", "Mo,We", "09:00", "10:00", {}, {}, "R1");
    // ClassesClash does not exclude the class itself, so the room test has to do that on its own.
    EXPECT_TRUE(ClassesClash(a, a));
    EXPECT_FALSE(RoomBlocks(a, "R1", a)); // the class itself never takes its room

    // Shares Wednesday and 09:30 to 10:00 with A; otherRoom differs from it in the room, which
    // isolates the room comparison.
    ClassSlot sameRoom = slot("B", "Fall", "We", "09:30", "10:30", {}, {}, "R1");
    ClassSlot otherRoom = slot("C", "Fall", "We", "09:30", "10:30", {}, {}, "R2");
    EXPECT_TRUE(RoomBlocks(a, "R1", sameRoom));
    EXPECT_FALSE(RoomBlocks(a, "R1", otherRoom));
    EXPECT_TRUE(RoomClashes(a, sameRoom));
    EXPECT_FALSE(RoomClashes(a, otherRoom));

    // Two classes without a room share the empty room.
    ClassSlot x = slot("X", "Fall", "Mo", "09:00", "10:00"), y = slot("Y", "Fall", "Mo", "09:30", "10:00");
    EXPECT_TRUE(RoomClashes(x, y));
}

TEST(ClashRules, SameTypeSameDayIgnoresTimes) {
    ClassSlot a = slot("A", "Fall", "Mo", "09:00", "10:00"), b = slot("B", "Fall", "Mo,Tu", "14:00", "15:00");
    a.classType = b.classType = "Math";
    EXPECT_TRUE(SameTypeSameDay(a, b));
    // Monday and the type are still shared, so the term is what turns the result.
    b.term = "Spring";
    EXPECT_FALSE(SameTypeSameDay(a, b));
}

TEST(ClashRules, TimeOfDayCheckIgnoresDaysAndTerms) {
    ClassSlot other = slot("B", "Spring", "Fr", "10:00", "11:00");
    // Times are milliseconds since midnight. The range up to ten touches the 10:00 start and is
    // free; the one up to 10:30 cuts into it.
    const int nine = 9 * 3600000, ten = 10 * 3600000, half = 10 * 3600000 + 1800000;
    EXPECT_FALSE(TimeOfDayOverlaps(nine, ten, other));
    EXPECT_TRUE(TimeOfDayOverlaps(nine, half, other));
}
