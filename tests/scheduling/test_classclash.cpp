/*
 * Checks the clash rules as they run against a stored school: rows go into the database through
 * store() and enroll(), and the functions under test find them by key through the data module dm.
 * The first tests cover pairs, students, rooms, types and term conditions, then come the bulk
 * loaders. The last ones save classes through dm->tblClasses and read the warnings that the
 * prompter scope has caught. Rows stay in the table for the length of a test, so keys must differ
 * and earlier rows can take part in later checks.
 */
#include "classdb.h"
#include "core/scheduling/schedule.h"
#include "scriptedprompter.h"

using namespace qv;
using qvtest::ClassRow;

namespace {

using ClassClash = qvtest::ClassDbTest;

// The key of a is passed first and that of b second. The order matters, because a class without a
// term may be matched by dates only when it comes first.
struct PairCase {
    const char* name;
    ClassRow a, b;
    bool clash;
};

// Fills the columns that decide a plain clash. Room, type and instructor keep the defaults of
// ClassRow and are set by the tests that need them. Times carry seconds here, as in the stored
// text.
ClassRow row(const QString& key, const QString& term, const QString& days, const QString& start,
             const QString& end, const QString& startDate = {}, const QString& endDate = {}) {
    ClassRow r;
    r.key = key;
    r.term = term;
    r.days = days;
    r.start = start;
    r.end = end;
    r.startDate = startDate;
    r.endDate = endDate;
    return r;
}

} // namespace

// Each pair has keys of its own, since the rows of all pairs lie in the table together. The fifth
// pair repeats the fourth with its sides swapped and expects the opposite result.
TEST_F(ClassClash, PairsByKey) {
    const PairCase cases[] = {
        {"touching times", row("A1", "F", "Mo", "09:00:00", "10:00:00"),
         row("B1", "F", "Mo", "10:00:00", "11:00:00"), false},
        {"overlapping times", row("A2", "F", "Mo", "09:00:00", "10:00:00"),
         row("B2", "F", "Mo", "09:30:00", "10:30:00"), true},
        {"same term, disjoint dates",
         row("A3", "F", "Mo", "09:00:00", "10:00:00", "2024-01-01", "2024-02-01"),
         row("B3", "F", "Mo", "09:00:00", "10:00:00", "2024-06-01", "2024-07-01"), true},
        {"no term, dates overlap", row("A4", "", "Mo", "09:00:00", "10:00:00", "2024-01-01", "2024-03-01"),
         row("B4", "F", "Mo", "09:00:00", "10:00:00", "2024-02-01", "2024-04-01"), true},
        {"same pair reversed", row("B5", "F", "Mo", "09:00:00", "10:00:00", "2024-02-01", "2024-04-01"),
         row("A5", "", "Mo", "09:00:00", "10:00:00", "2024-01-01", "2024-03-01"), false},
        {"no term, dates touch", row("A6", "", "Mo", "09:00:00", "10:00:00", "2024-01-01", "2024-02-01"),
         row("B6", "F", "Mo", "09:00:00", "10:00:00", "2024-02-01", "2024-03-01"), false},
        {"no term, no dates", row("A7", "", "Mo", "09:00:00", "10:00:00"),
         row("B7", "F", "Mo", "09:00:00", "10:00:00", "2024-01-01", "2024-03-01"), false},
        {"both without term", row("A8", "", "Mo", "09:00:00", "10:00:00"),
         row("B8", "", "Mo", "09:00:00", "10:00:00"), true},
        {"comma days", row("A9", "F", "Mo,We", "09:00:00", "10:00:00"),
         row("B9", "F", "We,Fr", "09:00:00", "10:00:00"), true},
        {"blank days", row("A10", "F", "Mo We", "09:00:00", "10:00:00"),
         row("B10", "F", "we", "09:00:00", "10:00:00"), true},
        {"other day", row("A11", "F", "Mo", "09:00:00", "10:00:00"),
         row("B11", "F", "Tu", "09:00:00", "10:00:00"), false},
        {"other term", row("A12", "F", "Mo", "09:00:00", "10:00:00"),
         row("B12", "S", "Mo", "09:00:00", "10:00:00"), false},
    };
    // Everything is stored before the first check, so a lookup that picked up rows of another pair
    // would show as a wrong answer.
    for (const PairCase& c : cases) {
        store(c.a);
        store(c.b);
    }
    for (const PairCase& c : cases)
        EXPECT_EQ(ClassesClash(*dm, c.a.key, c.b.key), c.clash) << c.name;
    EXPECT_TRUE(ClassesClash(*dm, "A1", "A1")) << "a class clashes with itself";
    // A key with no row gives no clash rather than an error.
    EXPECT_FALSE(ClassesClash(*dm, "A2", "nothing"));
}

TEST_F(ClassClash, EachCallSeesTheStoredData) {
    store(row("A", "F", "Mo", "09:00:00", "10:00:00"));
    store(row("B", "F", "Mo", "09:30:00", "10:30:00"));
    EXPECT_TRUE(ClassesClash(*dm, "A", "B"));
    // The row is changed by plain SQL, behind the back of any dataset. B moves from 09:30 to 10:00
    // and then just touches the end of A, so an answer kept from the first call would be wrong.
    dm->DB.exec("UPDATE Classes SET StartTime = '10:00:00', EndTime = '11:00:00' WHERE Class = 'B'");
    EXPECT_FALSE(ClassesClash(*dm, "A", "B"));
}

TEST_F(ClassClash, StudentHasClash) {
    store(row("Math", "F", "Mo,We", "09:00:00", "10:00:00"));
    store(row("Art", "F", "Tu", "09:00:00", "10:00:00"));
    store(row("Bio", "F", "We", "09:30:00", "10:30:00"));
    store(row("Chem", "F", "We", "10:00:00", "11:00:00"));
    // The apostrophe in the student's key would end an SQL literal early if the key were put into
    // a statement unquoted.
    enroll("S'1", "Math");
    enroll("S'1", "Gone"); // names no class
    enroll("G1", "Art");
    // Bio shares Wednesday and 09:30 to 10:00 with Math. Chem is on Wednesday too but starts at
    // 10:00, just as Math ends.
    EXPECT_TRUE(StudentHasClash(*dm, "S'1", "Bio"));
    EXPECT_FALSE(StudentHasClash(*dm, "S'1", "Chem"));
    EXPECT_TRUE(StudentHasClash(*dm, "S'1", "Math")) << "a class the student has clashes with itself";
    EXPECT_FALSE(StudentHasClash(*dm, "S'1", "Art"));
    EXPECT_TRUE(StudentHasClash(*dm, "G1", "Art")) << "a group's rows are read the same way";
    EXPECT_FALSE(StudentHasClash(*dm, "Nobody", "Math"));

    // The in-memory form gives the same answers from rows loaded once.
    const std::vector<ClassSlot> mine = LoadStudentClassSlots(*dm, "S'1");
    // The student has two enrollments but one slot: "Gone" has no class row and is passed over,
    // not loaded as an empty slot that could clash.
    ASSERT_EQ(mine.size(), 1u);
    // The result of LoadClassSlot is dereferenced unchecked, which is sound because these four
    // classes were stored above.
    for (const char* cls : {"Bio", "Chem", "Math", "Art"})
        EXPECT_EQ(StudentHasClash(mine, *LoadClassSlot(*dm, cls)), StudentHasClash(*dm, "S'1", cls)) << cls;
}

TEST_F(ClassClash, RoomTaken) {
    // Takes the row by value, so it can set the room on a temporary and hand back the finished
    // copy for store().
    auto inRoom = [](ClassRow r, const QString& room) {
        r.room = room;
        return r;
    };
    store(inRoom(row("Math", "F", "Mo", "09:00:00", "10:00:00"), "R1"));
    store(inRoom(row("Art", "F", "Mo", "09:30:00", "10:30:00"), "R2"));
    store(inRoom(row("Bio", "S", "Mo", "09:00:00", "10:00:00"), "R3"));
    store(inRoom(row("Chem", "F", "Mo", "09:00:00", "10:00:00"), "R1"));
    store(inRoom(row("Gym", "F", "Tu", "09:00:00", "10:00:00"), "R4"));
    store(inRoom(row("NoRoomA", "F", "Fr", "09:00:00", "10:00:00"), ""));
    store(inRoom(row("NoRoomB", "F", "Fr", "09:30:00", "10:30:00"), ""));
    // The room is the one the class would be put into, not where it is now. An empty argument
    // stands for the class's own room: Math then means R1, where Chem has the same hour, and
    // NoRoomA means the empty room that it shares with NoRoomB from 09:30 to 10:00.
    const struct {
        const char* cls;
        const char* room;
        bool taken;
    } cases[] = {
        {"Math", "R2", true},  // Art overlaps
        {"Math", "R3", false}, // Bio is of another term
        {"Math", "", true},    // own room: Chem
        {"Chem", "R1", true},  // Math; Chem itself does not count
        {"Math", "R4", false}, // Gym is on another day
        {"Math", "R9", false}, // nothing there
        {"NoRoomA", "", true}, // two empty rooms are equal
        {"Gym", "", false},    // alone in its room
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoomTaken(*dm, c.cls, c.room), c.taken) << c.cls << " in " << c.room;
}

TEST_F(ClassClash, SameTypeSameDay) {
    auto typed = [](ClassRow r, const QString& type) {
        r.classType = type;
        return r;
    };
    // A is the reference. C differs from it in the day, D in the term and E in the type, while the
    // other two traits still match, so each refusal below has a single cause.
    store(typed(row("A", "F", "Mo,We", "09:00:00", "10:00:00"), "Math"));
    store(typed(row("B", "F", "We", "14:00:00", "15:00:00"), "Math"));
    store(typed(row("C", "F", "Tu", "09:00:00", "10:00:00"), "Math"));
    store(typed(row("D", "S", "Mo", "09:00:00", "10:00:00"), "Math"));
    store(typed(row("E", "F", "Mo", "09:00:00", "10:00:00"), "Art"));
    EXPECT_TRUE(SameTypeSameDay(*dm, "A", "B")) << "times are not compared";
    EXPECT_FALSE(SameTypeSameDay(*dm, "A", "C"));
    EXPECT_FALSE(SameTypeSameDay(*dm, "A", "D"));
    EXPECT_FALSE(SameTypeSameDay(*dm, "A", "E"));
    // As with clashes, the class is not excluded from its own comparison.
    EXPECT_TRUE(SameTypeSameDay(*dm, "A", "A"));
}

TEST_F(ClassClash, ClassInTermOrDate) {
    store(row("Fall'1", "Fall", "Mo", "09:00:00", "10:00:00", "2024-09-01", "2024-12-20"));
    store(row("Spring", "Spring", "Mo", "09:00:00", "10:00:00", "2025-01-10", "2025-05-01"));
    store(row("Loose", "", "Mo", "09:00:00", "10:00:00"));
    // These two serve to produce condition text; the checks below get that text and not the
    // schedules.
    TSchedule byTerm, byDate;
    byTerm.TermFilter = "fall";
    byDate.DateFilterType = 1;
    // The last day of Fall'1, which shows that the end date belongs to the range. This differs
    // from the clash rule, where ranges that touch do not overlap.
    byDate.DateFilter = "2024-12-20";
    // An empty condition leaves just the question whether the class exists: Loose passes and
    // Nothing fails. An empty class leaves just the condition, so one class of the term is enough.
    const struct {
        const char* cls;
        QString condition;
        bool in;
    } cases[] = {
        {"Fall'1", byTerm.TermDateCondition(), true}, // term compared without case
        {"Spring", byTerm.TermDateCondition(), false},
        {"Fall'1", byDate.TermDateCondition(), true}, // ends on that day
        {"Spring", byDate.TermDateCondition(), false},
        {"Loose", byDate.TermDateCondition(), false}, // no dates
        {"Loose", "", true},
        {"Nothing", "", false},
        {"", byTerm.TermDateCondition(), true}, // any class of the term
        {"  ", " UPPER(Term) = UPPER('Winter')", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassInTermOrDate(*dm, c.cls, c.condition), c.in)
            << c.cls << " /" << c.condition.toStdString();
}

TEST_F(ClassClash, MoveChecksCompareTimesOfDayOnly) {
    ClassRow a = row("A", "F", "Mo", "09:00:00", "10:00:00");
    a.room = "R'1";
    a.instructor = "Ann";
    // B differs from A in term, day and dates, so if it blocks a move of A, that can come from the
    // time of day alone.
    ClassRow b = row("B", "S", "Fr", "11:00:00", "12:00:00", "2030-01-01", "2030-02-01");
    b.room = "R'1";
    b.instructor = "Ann";
    ClassRow c = row("C", "F", "Mo", "13:00:00", "14:00:00");
    store(a);
    store(b);
    store(c);
    // B runs from 11:00 to 12:00. The ranges that end at 11:00 or start at 12:00 are free, while
    // those that reach into it, lie within it or enclose it are busy.
    const struct {
        const char* start;
        const char* end;
        bool busy;
    } cases[] = {
        {"10:30", "11:30", true}, {"10:00", "11:00", false}, {"12:00", "13:00", false},
        {"11:15", "11:45", true}, {"08:00", "13:00", true},
    };
    // A and B share both room and instructor, so one expected value serves both checks.
    for (const auto& t : cases) {
        const QTime s = QTime::fromString(t.start, "hh:mm"), e = QTime::fromString(t.end, "hh:mm");
        EXPECT_EQ(RoomHasClassAtTime(*dm, "A", "R'1", s, e), t.busy) << t.start;
        EXPECT_EQ(InstructorHasClassAtTime(*dm, "A", "Ann", s, e), t.busy) << t.start;
    }
    // Its own stored times never block a class; nor does an empty room or instructor.
    EXPECT_FALSE(RoomHasClassAtTime(*dm, "B", "R'1", QTime(11, 0), QTime(12, 0)));
    // The range 09:00 to 14:00 covers the hours of all three classes, so a check that did not pass
    // over the empty value would have plenty to find.
    EXPECT_FALSE(RoomHasClassAtTime(*dm, "C", "", QTime(9, 0), QTime(14, 0)));
    EXPECT_FALSE(InstructorHasClassAtTime(*dm, "C", "", QTime(9, 0), QTime(14, 0)));
}

// Asks for more than a thousand keys at once, in reverse order, with one unknown and one repeated.
// The result must hold each stored class once, sorted by key.
TEST_F(ClassClash, LoadersReadManyClassesInKeyOrder) {
    QStringList keys;
    {
        // One transaction spans all the inserts, which spares a commit for each row. The inner
        // block ends the guard before the loaders read.
        TransactionGuard tx(dm->DB);
        for (int i = 0; i < 1200; ++i) {
            // Padding to four digits makes text order equal number order; without it "K10" would
            // sort before "K2".
            ClassRow r = row(QString("K%1").arg(i, 4, 10, QChar('0')), "F", "Mo", "09:00:00", "23:59:59.999");
            store(r);
            // Prepending builds the list from K1199 down to K0000, so sorted output cannot be a
            // mere echo of the request.
            keys.prepend(r.key);
        }
        tx.commit();
    }
    // The unknown key must add no slot and the repeated one no second slot, so the size stays at
    // 1200.
    keys << "missing"
         << "K0001";
    const std::vector<ClassSlot> loaded = LoadClassSlots(*dm, keys);
    ASSERT_EQ(loaded.size(), 1200u);
    EXPECT_EQ(loaded.front().key, "K0000");
    EXPECT_EQ(loaded.back().key, "K1199");
    // The milliseconds of the stored end time must survive loading: 23:59:59.999 is 86399999, one
    // less than a full day.
    EXPECT_EQ(loaded.back().endMs, QTime(23, 59, 59, 999).msecsSinceStartOfDay());
    EXPECT_EQ(LoadAllClassSlots(*dm).size(), 1200u);
    EXPECT_FALSE(LoadClassSlot(*dm, "missing").has_value());
}

namespace {

// Saves a class through the data module's Classes component, as every window does.
void saveClass(TTable& t, const ClassRow& r, const QString& existing = {}) {
    // The table stays open between calls, so a later save in the same test works on the open
    // dataset.
    if (!t.active()) t.open();
    // An empty existing key means a new class. Capacity is set just for that case, and an edit
    // leaves the stored value alone.
    if (existing.isEmpty()) {
        t.append();
        t.setValue("Capacity", 20);
    } else {
        // A failed assertion leaves this helper but not the calling test, which goes on with its
        // own checks.
        ASSERT_TRUE(t.findKey({existing}));
        t.edit();
    }
    // Written after the row was found by its old key, so a different r.key renames the class.
    t.setValue("Class", r.key);
    t.setValue("Term", r.term);
    t.setValue("Room", r.room);
    t.setValue("Days", r.days);
    t.setValue("StartTime", QTime::fromString(r.start, "hh:mm:ss"));
    t.setValue("EndTime", QTime::fromString(r.end, "hh:mm:ss"));
    // An empty date becomes a null QVariant, so the column is cleared instead of being given an
    // invalid date.
    auto date = [](const QString& d) {
        return d.isEmpty() ? QVariant() : QVariant(QDate::fromString(d, Qt::ISODate));
    };
    t.setValue("StartDate", date(r.startDate));
    t.setValue("EndDate", date(r.endDate));
    // The tests look for warnings once this returns, so the room check has to run as part of the
    // save.
    t.post();
}

// The term comes last and defaults to "F", since most room cases need classes of one term.
ClassRow roomRow(const QString& key, const QString& room, const QString& days, const QString& start,
                 const QString& end, const QString& term = "F") {
    ClassRow r = row(key, term, days, start, end);
    r.room = room;
    return r;
}

} // namespace

TEST_F(ClassClash, SavingAClassWarnsOfRoomClashesAndSaves) {
    // Must exist before the save, as it collects the message boxes that the save brings up.
    qvtest::PrompterScope prompts;
    // Zoo is stored before Art although the warning names Art first, so the list cannot follow the
    // order of storing.
    store(roomRow("Zoo", "R1", "Mo", "09:30:00", "10:30:00"));
    store(roomRow("Art", "R1", "Mo,We", "09:00:00", "09:45:00"));
    store(roomRow("Bio", "R2", "Mo", "09:00:00", "10:00:00"));        // other room
    store(roomRow("Chem", "R1", "Mo", "10:00:00", "11:00:00"));       // touches
    store(roomRow("Dance", "R1", "Mo", "09:00:00", "10:00:00", "S")); // other term

    saveClass(dm->tblClasses, roomRow("Math", "R1", "Mo", "09:00:00", "10:00:00"));
    // Two classes clash with Math, but they share one box.
    ASSERT_EQ(prompts->boxes().size(), 1);
    // Each key is followed by a blank, the last one too, so the text ends in a space.
    EXPECT_EQ(prompts->boxes()[0].text, "The following classes conflict with class Math: Art Zoo ");
    EXPECT_EQ(prompts->boxes()[0].caption, "Warning");
    // The message is a warning and does not hold back the save: the row is in the table despite
    // two clashes.
    EXPECT_EQ(dm->DB.scalar("SELECT Room FROM Classes WHERE Class = 'Math'").toString(), "R1");

    // Editing the class, even renaming it, does not list its own stored row.
    prompts->clear();
    saveClass(dm->tblClasses, roomRow("Math2", "R1", "Tu", "09:00:00", "10:00:00"), "Math");
    EXPECT_TRUE(prompts->boxes().isEmpty());
    EXPECT_EQ(dm->DB.scalar("SELECT Days FROM Classes WHERE Class = 'Math2'").toString(), "Tu");
}

TEST_F(ClassClash, SaveWarningCases) {
    store(roomRow("Lab", "", "We", "09:00:00", "10:00:00"));
    // Old and New share room, day and hour, and differ in that Old has no term. They show which
    // side of the period rule a saved class takes.
    ClassRow noTerm = roomRow("Old", "R5", "Th", "09:00:00", "10:00:00", "");
    noTerm.startDate = "2024-01-01";
    noTerm.endDate = "2024-03-01";
    store(noTerm);
    ClassRow termed = roomRow("New", "R5", "Th", "09:00:00", "10:00:00");
    termed.startDate = "2024-02-01";
    termed.endDate = "2024-04-01";
    store(termed);

    const struct {
        const char* name;
        ClassRow saved;
        QString warning;
    } cases[] = {
        {"two empty rooms are equal", roomRow("X1", "", "We", "09:30:00", "10:30:00"),
         "The following classes conflict with class X1: Lab "},
        {"no clash, no warning", roomRow("X2", "R9", "We", "09:30:00", "10:30:00"), ""},
        {"the saved class is A of the period rule",
         [&] {
             // X3 has no term. Its dates, 15 to 20 February, fall within those of New, and its
             // empty term equals that of Old, so both are listed.
             ClassRow r = roomRow("X3", "R5", "Th", "09:00:00", "10:00:00", "");
             r.startDate = "2024-02-15";
             r.endDate = "2024-02-20";
             return r;
         }(),
         "The following classes conflict with class X3: New Old "},
        {"a termed class meets only its term", roomRow("X4", "R5", "Th", "09:00:00", "10:00:00", "F"),
         "The following classes conflict with class X4: New "},
    };
    // The cases run in order on one table, so classes saved earlier are still there. X4 finds X3
    // in its room and hour but does not list it, because X4 has a term and X3 has none.
    for (const auto& c : cases) {
        // A new scope for each case keeps the boxes of one save out of the next comparison.
        qvtest::PrompterScope prompts;
        saveClass(dm->tblClasses, c.saved);
        EXPECT_EQ(prompts->texts().join("|"), c.warning) << c.name;
        EXPECT_EQ(dm->DB.scalar("SELECT COUNT(*) FROM Classes WHERE Class = ?", {c.saved.key}).toInt(), 1)
            << c.name;
    }
}
