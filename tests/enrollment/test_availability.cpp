// The availability test against real data: the rule read from the database, and the same answers
// from the rows loaded once into memory.
#include "dsfixture.h"
#include "core/enrollment/availability.h"

#include <optional>

using namespace qv;
using qvtest::DataFolderTest;

namespace {

// One Availability row as written in the case table. A null Days, or a null pair of times or
// dates, sets no limit of that kind; a start time without an end is not such a pair and covers
// nothing.
struct Row {
    const char* entity;
    int type;
    const char* days; // nullptr: null
    const char* timeFrom;
    const char* timeTo;
    const char* dateFrom;
    const char* dateTo;
};

// The single source for a class in both forms, the database row from addClassDef and the in-memory
// slot from slotOf.
struct ClassDef {
    const char* days;
    const char* start;
    const char* end;
    const char* startDate; // nullptr: none
    const char* endDate;
};

// An invalid QVariant is bound as SQL NULL, while "" would be stored as empty text, which is a
// different value.
QVariant opt(const char* s) {
    return s ? QVariant(QString::fromUtf8(s)) : QVariant();
}

} // namespace

class AvailabilityTest : public DataFolderTest {
protected:
    void addRow(const Row& r) {
        dm->DB.exec(
            "INSERT INTO Availability (EntityID, EntityType, Days, TimeFrom, TimeTo, DateFrom, DateTo) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {QString::fromUtf8(r.entity), r.type, opt(r.days), opt(r.timeFrom), opt(r.timeTo),
             opt(r.dateFrom), opt(r.dateTo)});
    }
    // Capacity 20 and Required 1 are just filler; the cases differ in days, times and dates only.
    void addClassDef(const QString& key, const ClassDef& c) {
        dm->DB.exec(
            "INSERT INTO Classes (Class, Capacity, StartTime, EndTime, Days, StartDate, EndDate, Required) "
            "VALUES (?, 20, ?, ?, ?, ?, ?, 1)",
            {key, opt(c.start), opt(c.end), opt(c.days), opt(c.startDate), opt(c.endDate)});
    }
    // Must describe the same class as addClassDef does, or the database and memory answers would
    // be compared for different classes.
    ClassSlot slotOf(const ClassDef& c) {
        ClassSlot s;
        s.key = "C";
        s.setDays(QString::fromUtf8(c.days));
        s.setTimes(QTime::fromString(c.start, "hh:mm:ss"), QTime::fromString(c.end, "hh:mm:ss"));
        // An invalid QDate stands for the null that addClassDef stores.
        s.setDates(c.startDate ? QDate::fromString(c.startDate, Qt::ISODate) : QDate(),
                   c.endDate ? QDate::fromString(c.endDate, Qt::ISODate) : QDate());
        return s;
    }
};

TEST_F(AvailabilityTest, TableOfCases) {
    const ClassDef moWe{"Mo,We", "09:00:00", "10:00:00", nullptr, nullptr};
    const ClassDef moWeLate{"Mo,We", "11:00:00", "13:00:00", nullptr, nullptr};
    const ClassDef mo{"Mo", "09:00:00", "10:00:00", nullptr, nullptr};
    const ClassDef moTu{"Mo,Tu", "09:00:00", "10:00:00", nullptr, nullptr};
    const ClassDef spring{"Mo", "09:00:00", "10:00:00", "2024-02-01", "2024-05-31"};
    // A blank, not a null: the class has a Days value that names no day.
    const ClassDef noDays{" ", "09:00:00", "10:00:00", nullptr, nullptr};

    const Row otherInstructor{"X", EntityInstructor, nullptr, nullptr, nullptr, nullptr, nullptr};
    const Row morning{"S", EntityStudent, nullptr, "08:00:00", "12:00:00", nullptr, nullptr};
    const Row roomMonday{"R", EntityRoom, "Mo", nullptr, nullptr, nullptr, nullptr};
    const Row roomTuesday{"R", EntityRoom, "Tu", nullptr, nullptr, nullptr, nullptr};
    const Row springTerm{"R", EntityRoom, nullptr, nullptr, nullptr, "2024-01-15", "2024-06-15"};
    const Row aprilOnly{"R", EntityRoom, nullptr, nullptr, nullptr, "2024-04-01", "2024-06-15"};
    const Row roomMoWe{"R", EntityRoom, "Mo,We", nullptr, nullptr, nullptr, nullptr};
    const Row fromOnly{"R", EntityRoom, nullptr, "08:00:00", nullptr, nullptr, nullptr};
    const Row sameIdAsRoom{"R", EntityInstructor, nullptr, nullptr, nullptr, nullptr, nullptr};

    // Each day of a class needs a row that covers it, but not the same row. For moTu, roomMonday
    // alone leaves Tu open and gives false; adding roomTuesday gives true. Times must fit
    // entirely: morning ends at 12:00, so a class from 11:00 to 13:00 is refused although it
    // starts inside.
    const struct {
        const char* name;
        std::vector<Row> rows;
        ClassDef cls;
        const char* entity;
        int type;
        bool expected;
    } cases[] = {
        {"no rows at all", {}, moWe, "S", EntityStudent, true},
        {"rows for other entities only", {otherInstructor}, moWe, "S", EntityStudent, false},
        {"same ID of another kind does not count", {sameIdAsRoom}, mo, "R", EntityRoom, false},
        {"time window covers the class", {morning}, moWe, "S", EntityStudent, true},
        {"time window too short", {morning}, moWeLate, "S", EntityStudent, false},
        {"window with a start and no end", {fromOnly}, mo, "R", EntityRoom, false},
        {"one day row covers that day", {roomMonday}, mo, "R", EntityRoom, true},
        {"partial day coverage", {roomMonday}, moTu, "R", EntityRoom, false},
        {"a second row covers the other day", {roomMonday, roomTuesday}, moTu, "R", EntityRoom, true},
        {"days matched as substrings", {roomMoWe}, moWe, "R", EntityRoom, true},
        {"date range covers the class", {springTerm}, spring, "R", EntityRoom, true},
        {"date range not covering", {aprilOnly}, spring, "R", EntityRoom, false},
        {"date range and a class without dates", {springTerm}, mo, "R", EntityRoom, false},
        {"class without days", {otherInstructor}, noDays, "S", EntityStudent, true},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied because the cases reuse the class key "C", and because a single
        // leftover row would change the meaning of having none.
        dm->DB.exec("DELETE FROM Availability");
        dm->DB.exec("DELETE FROM Classes");
        for (const Row& r : c.rows)
            addRow(r);
        addClassDef("C", c.cls);

        // The same question goes three ways: to the given database, through the data module, and
        // to the index. All must agree, so a change to one rule has to be made in the other.
        EXPECT_EQ(IsAvailable(dm->DB, c.entity, "C", c.type), c.expected);
        EXPECT_EQ(IsAvailable(c.entity, "C", c.type), c.expected) << "through the data module";
        // Loaded again for each case, after the rows are in, since the index works on what it read
        // at load time.
        const AvailabilityIndex index = AvailabilityIndex::load(dm->DB);
        EXPECT_EQ(index.isAvailable(c.entity, c.type, slotOf(c.cls)), c.expected) << "in memory";
    }
}

TEST_F(AvailabilityTest, UnknownClassIsAvailable) {
    // Another entity's row keeps the table from being empty, which would make everyone available
    // anyway. For a known class with days, S would now be refused, so the answer rests on the
    // class being unknown.
    addRow({"X", EntityInstructor, nullptr, nullptr, nullptr, nullptr, nullptr});
    EXPECT_TRUE(IsAvailable(dm->DB, "S", "NOSUCH", EntityStudent));
}

TEST_F(AvailabilityTest, MissingTableMeansNoRows) {
    // The class has to exist, or the answer could come from the unknown class rule instead of the
    // missing table.
    addClassDef("C", {"Mo", "09:00:00", "10:00:00", nullptr, nullptr});
    dm->DB.exec("DROP TABLE Availability");
    EXPECT_TRUE(IsAvailable(dm->DB, "S", "C", EntityStudent));
    EXPECT_TRUE(AvailabilityIndex::load(dm->DB).unrestricted());
}

TEST_F(AvailabilityTest, WindowEdgesAndSecondsCount) {
    // The window may end exactly when the class ends; milliseconds of the class are not compared.
    addRow({"I", EntityInstructor, "Fr", "09:00:00", "10:00:00", "2024-01-01", "2024-12-31"});
    addClassDef("Exact", {"Fr", "09:00:00", "10:00:00", "2024-01-01", "2024-12-31"});
    // One second past the window's end is enough to be refused.
    addClassDef("Late", {"Fr", "09:00:00", "10:00:01", "2024-01-01", "2024-12-31"});
    addClassDef("Lowercase", {"fr", "09:00:00", "10:00:00", "2024-01-01", "2024-12-31"});
    EXPECT_TRUE(IsAvailable(dm->DB, "I", "Exact", EntityInstructor));
    EXPECT_FALSE(IsAvailable(dm->DB, "I", "Late", EntityInstructor));
    EXPECT_FALSE(IsAvailable(dm->DB, "I", "Lowercase", EntityInstructor)) << "days match with case";

    const AvailabilityIndex index = AvailabilityIndex::load(dm->DB);
    // This overload takes the days, times and dates directly. The end of 10:00:00.900 still fits a
    // window closing at 10:00:00, whereas 10:00:01 above did not.
    EXPECT_TRUE(index.isAvailable("I", EntityInstructor, "Fr", QTime(9, 0), QTime(10, 0, 0, 900),
                                  QDate(2024, 1, 1), QDate(2024, 12, 31)));
}
