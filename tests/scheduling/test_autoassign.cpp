// Rooms, instructors and groups given out in one run, on real data folders. Expected choices
// are worked out by hand: candidates in order of preference, the first free one per class,
// backing up to the class before when none is left.
#include "classdb.h"
#include "configscope.h"
#include "core/common/progress.h"
#include "core/scheduling/autoassign.h"
#include "scriptedprompter.h"

using namespace qv;
using qvtest::ClassDbTest;

namespace {

struct Cls {
    const char* key;
    const char* type;
    const char* days;
    const char* start;
    const char* end;
    int capacity = 20;
    const char* room = "";
    const char* roomType = "";
};

// A lower priority number is chosen first. A maxClassSize of 0 sets no limit: in the size case T2
// gets a class that counts 30 seats.
struct Instr {
    const char* id;
    const char* qualifications;
    int priority;
    int maxClassSize = 0;
};

const char* const kRoomsQuestion =
    "Running this function will cause all classes to be reassigned different rooms. "
    "Continue?";
const char* const kInstructorsQuestion =
    "Running this function will cause all classes to be reassigned different instructors. Continue?";
const char* const kGroupsQuestion =
    "Running this function will cause all students to be reassigned different groups. Continue?";

} // namespace

class AutoAssignTest : public ClassDbTest {
protected:
    // An empty text becomes NULL, so a class without a room has no value there at all.
    static QVariant text(const char* s) { return *s ? QVariant(QString::fromUtf8(s)) : QVariant(); }
    // Lets the cases of one test each start from empty tables, with no answers left over from the
    // case before.
    void clear() {
        for (const char* t : {"Classes", "Rooms", "Instructors", "Availability", "Groups", "Students"})
            dm->DB.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        (*prompts).clear();
    }
    // Adds to the classes already there. The instructor OLD tells a run that changed nothing from
    // one that cleared the column.
    void classes(const std::vector<Cls>& list) {
        for (const Cls& c : list)
            dm->DB.exec(
                "INSERT INTO Classes (Class, ClassType, Days, StartTime, EndTime, Capacity, Room, RoomType, "
                "Instructor, Required) VALUES (?,?,?,?,?,?,?,?,'OLD',1)",
                {c.key, c.type, c.days, c.start, c.end, c.capacity, text(c.room), text(c.roomType)});
    }
    void room(const char* id, int capacity, const char* type = "") {
        dm->DB.exec("INSERT INTO Rooms (RoomID, Description, RoomType, Capacity) VALUES (?, 'room', ?, ?)",
                    {id, text(type), capacity});
    }
    void instructors(const std::vector<Instr>& list) {
        for (const Instr& i : list)
            dm->DB.exec(
                "INSERT INTO Instructors (InstructorID, Name, ClassQualifications, Priority, MaxClassSize) "
                "VALUES (?, 'name', ?, ?, ?)",
                {i.id, i.qualifications, i.priority, i.maxClassSize});
    }
    // "class=value" for each class, in key order.
    QStringList column(const char* name) {
        QStringList out;
        TQuery q(dm->DB);
        // A column name cannot be a bound value, so it goes into the SQL text itself; pass fixed
        // names only. A NULL leaves nothing after the sign, as in "CHEM=".
        q.setSql(QStringLiteral("SELECT Class, %1 FROM Classes ORDER BY Class").arg(QLatin1String(name)));
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            out << q.text("Class") + QLatin1Char('=') + q.text(QLatin1String(name));
        return out;
    }
    QStringList groups() {
        QStringList out;
        // Without COALESCE a student with no group would give NULL for the whole text and lose the
        // ID as well. Group is an SQL keyword, hence the quotes.
        for (const QVariant& v :
             dm->DB.column("SELECT StudentID || '=' || COALESCE(\"Group\", '') FROM Students "
                           "ORDER BY StudentID"))
            out << v.toString();
        return out;
    }

    NullProgress progress;
    qvtest::PrompterScope prompts;
};

TEST_F(AutoAssignTest, RoomsGoToTheLargestFreeRoomClassByClass) {
    room("HALL", 60);
    room("R1", 30);
    room("R2", 20);
    room("LAB1", 10, "LAB");
    // Larger classes choose first, and larger rooms are offered first. C30 takes HALL; C25 meets
    // on Tuesday and can have HALL too; C20 overlaps C30 from 09:30 to 10:00 and moves on to R1.
    classes({{"C30", "X", "Mo", "09:00:00", "10:00:00", 30},
             {"C20", "X", "Mo", "09:30:00", "10:30:00", 20},
             {"C25", "X", "Tu", "09:00:00", "10:00:00", 25},
             {"CHEM", "X", "Mo", "09:00:00", "10:00:00", 15, "R2", "LAB"}});
    (*prompts).answer(BtnYes, kRoomsQuestion);
    // The question comes up inside this call, so the answer has to be queued before it.
    const AssignRun run = AssignRooms(*dm, progress);
    EXPECT_EQ(run.status, AssignRun::Done);
    // CHEM needs a LAB of 15 seats: none, so it is reported and loses its room.
    EXPECT_EQ(run.messages, QStringList{"Error: CHEM has no rooms available for it. "});
    EXPECT_EQ(column("Room"), QStringList({"C20=R1", "C25=HALL", "C30=HALL", "CHEM="}));
}

TEST_F(AutoAssignTest, AnUnavailableOnlyRoomFailsUnlessItsClassIsTheFirstLine) {
    const auto unavailableOnMonday = [this](const char* id) {
        // Days lists when the room can be had: with Tu,We HALL is open to SMALL on Tuesday and
        // closed to BIG on Monday.
        dm->DB.exec("INSERT INTO Availability (EntityID, EntityType, Days) VALUES (?, 1, 'Tu,We')", {id});
    };
    // BIG (50 seats) is first: without a candidate it keeps no room, and the search goes on.
    room("HALL", 60);
    room("R1", 20);
    unavailableOnMonday("HALL");
    dm->DB.exec("INSERT INTO Availability (EntityID, EntityType) VALUES ('R1', 1)");
    // BIG needs 50 seats, which only HALL has, and HALL is closed on Monday; R1 has 20. That
    // leaves BIG without a candidate.
    classes({{"BIG", "X", "Mo", "09:00:00", "10:00:00", 50, "R1"},
             {"SMALL", "X", "Tu", "09:00:00", "10:00:00", 10}});
    (*prompts).answer(BtnYes, kRoomsQuestion);
    EXPECT_EQ(AssignRooms(*dm, progress).status, AssignRun::Done);
    // The run counts as done, so BIG also loses the R1 it had before.
    EXPECT_EQ(column("Room"), QStringList({"BIG=", "SMALL=HALL"}));

    // A larger class on Tuesday comes first: BIG's empty line now makes the search fail, and every
    // class keeps the room it had.
    classes({{"AUD", "X", "Tu", "09:00:00", "10:00:00", 55, "R1"}});
    // The first run left BIG empty and SMALL in HALL. Giving all three the same room makes any
    // change by the failed run visible.
    dm->DB.exec("UPDATE Classes SET Room = 'R1'");
    (*prompts).answer(BtnYes, kRoomsQuestion);
    const AssignRun run = AssignRooms(*dm, progress);
    EXPECT_EQ(run.status, AssignRun::Failed);
    EXPECT_EQ(run.messages.last(), "Error: Not all classes can be assigned rooms.");
    // The explanation names the class that was stuck, with its day and hours.
    EXPECT_TRUE(run.explanation.startsWith("Class BIG (Mo 09:00-10:00) could not be given a room."))
        << run.explanation.toStdString();
    EXPECT_EQ(column("Room"), QStringList({"AUD=R1", "BIG=R1", "SMALL=R1"}));
}

TEST_F(AutoAssignTest, InstructorsByQualificationPriorityAndClashes) {
    // In the first case M1 and M2 overlap from 09:30 to 10:00: T1 has the better priority and gets
    // M1, so M2 needs T2.
    const struct {
        const char* name;
        // Qualifications are a comma list compared entry by entry, with quotes around an entry
        // ignored: MATH101 does not cover MATH1, but "MATH1" does.
        std::vector<Instr> instructors;
        // In the size case M1 has 40 places in a room of 30 and counts as 30, above T1's limit of
        // 15, so it goes to T2. M2 has 10 places in the same room, counts as 10 and goes to T1.
        std::vector<Cls> classes;
        // The value for TeachClassMoreThanOnceADay. In the second and third case M1 and M2 share
        // Monday and the type but not the hour: T1 holds both when this is true, and M2 goes to T2
        // when it is false.
        bool manyADay;
        QStringList expected;
        // The message is per type, not per class: A1 and A2 are both ART and give one line. Both
        // end without an instructor, and the run still counts as done.
        QStringList messages;
    } cases[] = {
        {"two classes at one time go to two instructors",
         {{"T1", "MATH", 1}, {"T2", "ENG,MATH", 2}},
         {{"M1", "MATH", "Mo", "09:00:00", "10:00:00"}, {"M2", "MATH", "Mo", "09:30:00", "10:30:00"}},
         true,
         {"M1=T1", "M2=T2"},
         {}},
        {"one type twice a day is allowed by default",
         {{"T1", "MATH", 1}, {"T2", "MATH", 2}},
         {{"M1", "MATH", "Mo", "09:00:00", "10:00:00"}, {"M2", "MATH", "Mo,We", "11:00:00", "12:00:00"}},
         true,
         {"M1=T1", "M2=T1"},
         {}},
        {"without TeachClassMoreThanOnceADay the second class of the day goes elsewhere",
         {{"T1", "MATH", 1}, {"T2", "MATH", 2}},
         {{"M1", "MATH", "Mo", "09:00:00", "10:00:00"}, {"M2", "MATH", "Mo,We", "11:00:00", "12:00:00"}},
         false,
         {"M1=T1", "M2=T2"},
         {}},
        {"MATH101 does not qualify for MATH1; a type nobody names is reported once",
         {{"T1", "MATH101", 1}, {"T2", "\"MATH1\",ENG", 2}},
         {{"M1", "MATH1", "Mo", "09:00:00", "10:00:00"},
          {"A1", "ART", "Mo", "09:00:00", "10:00:00"},
          {"A2", "ART", "Tu", "09:00:00", "10:00:00"}},
         true,
         {"A1=", "A2=", "M1=T2"},
         {"Error: ART has no available instructors for it. "}},
        {"MaxClassSize counts the room's seats, or the class's when fewer",
         {{"T1", "MATH", 1, 15}, {"T2", "MATH", 2}},
         {{"M1", "MATH", "Mo", "09:00:00", "10:00:00", 40, "R30"},
          {"M2", "MATH", "Tu", "09:00:00", "10:00:00", 10, "R30"}},
         true,
         {"M1=T2", "M2=T1"},
         {}},
    };
    // One scope serves all the cases, so each case must set the option itself rather than rely on
    // a default.
    qvtest::ConfigScope scope;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // Only the size case puts classes into R30; elsewhere the classes have no room.
        room("R30", 30);
        instructors(c.instructors);
        classes(c.classes);
        scope->TeachClassMoreThanOnceADay = c.manyADay;
        (*prompts).answer(BtnYes, kInstructorsQuestion);
        const AssignRun run = AssignInstructors(*dm, progress);
        EXPECT_EQ(run.status, AssignRun::Done);
        EXPECT_EQ(run.messages, c.messages);
        EXPECT_EQ(column("Instructor"), c.expected);
    }
}

TEST_F(AutoAssignTest, AFailedInstructorSearchChangesNothing) {
    instructors({{"T1", "MATH", 1}});
    // The two overlap and T1 is the only instructor, so whichever class gets T1 blocks the other.
    classes({{"M1", "MATH", "Mo", "09:00:00", "10:00:00"}, {"M2", "MATH", "Mo", "09:30:00", "10:30:00"}});
    (*prompts).answer(BtnYes, kInstructorsQuestion);
    const AssignRun run = AssignInstructors(*dm, progress);
    EXPECT_EQ(run.status, AssignRun::Failed);
    // M1 is where the search gives up after backing up from M2. The explanation names M2, the
    // class that was blocked, and who holds its only candidate.
    EXPECT_EQ(run.messages, QStringList{"Error: class M1 could not be assigned an Instructor."});
    EXPECT_TRUE(run.explanation.contains("Class M2 (Mo 09:30-10:30) could not be given an instructor."))
        << run.explanation.toStdString();
    EXPECT_TRUE(run.explanation.contains("T1: held by M1")) << run.explanation.toStdString();
    // OLD is still there, so nothing may be cleared or written before the search has succeeded.
    EXPECT_EQ(column("Instructor"), QStringList({"M1=OLD", "M2=OLD"}));

    // Answering No changes nothing either.
    (*prompts).answer(BtnNo, kInstructorsQuestion);
    EXPECT_EQ(AssignInstructors(*dm, progress).status, AssignRun::Declined);
    EXPECT_EQ(column("Instructor"), QStringList({"M1=OLD", "M2=OLD"}));
}

TEST_F(AutoAssignTest, ChooseCandidatesBacksUpAndPrefersEarlierCandidates) {
    // Every line conflicts with every other: three lines over candidates that force line 0 off
    // its first choice. Line 2 can only use A; so line 0 must move to B, line 1 to C.
    const std::vector<CandidateLine> lines{{0, {"A", "B"}}, {1, {"A", "C"}}, {2, {"A"}}};
    const ChooseResult r = ChooseCandidates(
        lines, [](int, int) { return true; }, progress);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.choice, (std::vector<int>{1, 1, 0}));
    // Lines that never conflict all take their first candidate.
    EXPECT_EQ(ChooseCandidates(
                  lines, [](int, int) { return false; }, progress)
                  .choice,
              (std::vector<int>{0, 0, 0}));
    // Two lines with the same single candidate cannot both have it.
    const std::vector<CandidateLine> tight{{0, {"A"}}, {1, {"A"}}};
    EXPECT_FALSE(ChooseCandidates(
                     tight, [](int, int) { return true; }, progress)
                     .found);
}

TEST_F(AutoAssignTest, GroupsAreDealtOutRoundRobinUpToTheirCapacity) {
    // Three groups of two places make six in all. The priority comes from the digit in the name,
    // so G1 is filled first.
    for (const char* g : {"G1", "G2", "G3"})
        dm->DB.exec("INSERT INTO Groups (\"Group\", Grade, Capacity, Priority) VALUES (?, 5, 2, ?)",
                    {g, QString(g).mid(1).toInt()});
    // Replaces all students. Those of grade 5 start in G3, so a result that merely kept the old
    // group would show.
    const auto students = [this](int count) {
        dm->DB.exec("DELETE FROM Students");
        for (int i = 1; i <= count; ++i)
            dm->DB.exec("INSERT INTO Students (StudentID, Grade, Priority, \"Group\") VALUES (?, 5, ?, 'G3')",
                        {QStringLiteral("S%1").arg(i), i});
        dm->DB.exec("INSERT INTO Students (StudentID, Grade, Priority, \"Group\") VALUES ('X6', 6, 1, 'G1')");
    };
    // Five students fit: after S3 in G3 the round starts again, with S4 in G1 and S5 in G2.
    students(5);
    (*prompts).answer(BtnYes, kGroupsQuestion);
    AssignRun run = AssignStudentsToGroups(*dm);
    EXPECT_EQ(run.status, AssignRun::Done);
    EXPECT_TRUE(run.messages.isEmpty());
    // A student of a grade no group has loses the group it had.
    EXPECT_EQ(groups(), QStringList({"S1=G1", "S2=G2", "S3=G3", "S4=G1", "S5=G2", "X6="}));

    // Seven students for six places, so the last in priority, S7, finds every group full.
    students(7);
    (*prompts).answer(BtnYes, kGroupsQuestion);
    run = AssignStudentsToGroups(*dm);
    EXPECT_EQ(run.status, AssignRun::Stopped);
    EXPECT_EQ(run.messages, QStringList{"There are more students than the current groups allow."});
    // Unlike a failed room or instructor search, a stopped run keeps what it has dealt out: six
    // students have their groups, and S7 has lost G3.
    EXPECT_EQ(groups(), QStringList({"S1=G1", "S2=G2", "S3=G3", "S4=G1", "S5=G2", "S6=G3", "S7=", "X6="}));
}
