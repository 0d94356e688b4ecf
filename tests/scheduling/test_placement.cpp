// The data steps behind the timetable's block commands, on a real data folder.
#include "classdb.h"
#include "core/datastore/engineerror.h"
#include "core/scheduling/placement.h"
#include "core/scheduling/schedule.h"
#include "scriptedprompter.h"

using namespace qv;
using qvtest::ClassDbTest;

// Adds short helpers to the class database fixture; the tests store rows, run one placement step
// and read the tables back.
class PlacementTest : public ClassDbTest {
protected:
    // The defaults give a Monday class from 9 to 10 without room or instructor, so a test names
    // only what matters to it.
    static qvtest::ClassRow row(const QString& key, const QString& days = "Mo",
                                const QString& start = "09:00:00", const QString& end = "10:00:00",
                                const QString& room = {}, const QString& instructor = {}) {
        qvtest::ClassRow r;
        r.key = key;
        r.days = days;
        r.start = start;
        r.end = end;
        r.room = room;
        r.instructor = instructor;
        return r;
    }
    // A column name cannot be a bound value, so it is put into the SQL text, while the class key
    // is bound. A missing class and a NULL field both read as an empty string, which is how tests
    // below recognise a deleted class.
    QString field(const QString& cls, const char* column) {
        return dm->DB
            .scalar(QStringLiteral("SELECT %1 FROM Classes WHERE Class = ?").arg(QLatin1String(column)),
                    {cls})
            .toString();
    }
    // Counts the whole table, so enrollments of other classes are included.
    int enrollments() { return dm->DB.scalar("SELECT COUNT(*) FROM StudentClasses").toInt(); }
};

// The filters are tried in the order instructor, room, student: the first case sets all three and
// only the instructor is cleared. With none set, the class itself goes.
TEST_F(PlacementTest, DeleteRemovesWhatTheFilterShows) {
    const struct {
        const char* name;
        const char* instructor;
        const char* room;
        const char* student;
        ClassRemoval removal;
    } cases[] = {
        {"instructor filter", "Jones", "B12", "S1", ClassRemoval::InstructorUnassigned},
        {"room filter", "", "B12", "S1", ClassRemoval::RoomUnassigned},
        {"student filter", "", "", "S1", ClassRemoval::EnrollmentDropped},
        {"no key filter", "", "", "", ClassRemoval::ClassDeleted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied so that each case starts from the same class with two
        // enrollments.
        dm->DB.exec("DELETE FROM Classes");
        dm->DB.exec("DELETE FROM StudentClasses");
        store(row("MATH", "Mo", "09:00:00", "10:00:00", "B12", "Jones"));
        enroll("S1", "MATH");
        enroll("S2", "MATH");
        TSchedule f;
        f.InstructorFilter = c.instructor;
        f.RoomFilter = c.room;
        f.StudentFilter = c.student;
        EXPECT_EQ(RemoveClassForFilter(*dm, f, "MATH"), c.removal);
        // The query gives a null value when no row is left, which tells a deleted class from one
        // with empty fields.
        const bool exists = !dm->DB.scalar("SELECT 1 FROM Classes WHERE Class = 'MATH'").isNull();
        EXPECT_EQ(exists, c.removal != ClassRemoval::ClassDeleted);
        if (exists) {
            // Comparing the two truth values checks both directions: the field is emptied in its
            // own case and untouched in the others.
            EXPECT_EQ(field("MATH", "Instructor").isEmpty(), c.removal == ClassRemoval::InstructorUnassigned);
            EXPECT_EQ(field("MATH", "Room").isEmpty(), c.removal == ClassRemoval::RoomUnassigned);
        }
        // A deleted class takes its enrollments with it: nothing names a class that is gone.
        const int left = c.removal == ClassRemoval::EnrollmentDropped ? 1
                         : c.removal == ClassRemoval::ClassDeleted    ? 0
                                                                      : 2;
        EXPECT_EQ(enrollments(), left);
    }
}

// PlanClassRemoval only decides what Delete would do and for which key; it is given no database.
// The end of the test then carries out one such decision on stored rows.
TEST_F(PlacementTest, DeleteFollowsWhatTheTimetableShows) {
    const struct {
        const char* name;
        const char* filter;  // the expression the timetable shows
        const char* student; // StudentFilter
        // While all classes show, a block that is not highlighted lies outside the filter, and
        // deleting it must do nothing.
        bool showAll, highlighted;
        ClassRemoval action;
        const char* key;
    } cases[] = {
        {"student found by Find", "StudentID = 'S2'", "", false, false, ClassRemoval::EnrollmentDropped,
         "S2"},
        {"Find after a student filter", "StudentID = 'S2'", "S1", false, false,
         ClassRemoval::EnrollmentDropped, "S2"},
        {"room form", "Room = 'B12'", "", false, false, ClassRemoval::RoomUnassigned, "B12"},
        {"instructor form", "Instructor = 'Jones'", "", false, false, ClassRemoval::InstructorUnassigned,
         "Jones"},
        {"class form", "Class = 'MATH'", "", false, false, ClassRemoval::ClassDeleted, ""},
        {"typed condition", "Room = 'B12' OR Room = 'C3'", "", false, false, ClassRemoval::ClassDeleted, ""},
        {"a student named in a report form", "Name='Ann'", "", false, false, ClassRemoval::Nothing, ""},
        {"grey block while all show", "StudentID = 'S1'", "S1", true, false, ClassRemoval::Nothing, ""},
        {"grey block, no key", "", "", true, false, ClassRemoval::Nothing, ""},
        {"white block while all show", "StudentID = 'S1'", "S1", true, true, ClassRemoval::EnrollmentDropped,
         "S1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSchedule f;
        // Filter outranks StudentFilter: with S2 in the expression and S1 in the field, the key is
        // S2. A condition that is not a single key form gives ClassDeleted with an empty key, but
        // a student given by name gives Nothing.
        f.Filter = c.filter;
        f.StudentFilter = c.student;
        const RemovalStep step = PlanClassRemoval(f, c.showAll, c.highlighted);
        EXPECT_EQ(step.action, c.action);
        EXPECT_EQ(step.key, c.key);
    }

    // Find Student's student loses the enrollment, not the class.
    store(row("MATH"));
    enroll("S1", "MATH");
    enroll("S2", "MATH");
    TSchedule found;
    // Only the expression is set and StudentFilter stays empty, as after a search for a student.
    found.Filter = TSchedule::StudentExpression("S2");
    EXPECT_EQ(RemoveClassForFilter(*dm, found, "MATH"), ClassRemoval::EnrollmentDropped);
    EXPECT_EQ(field("MATH", "Class"), "MATH");
    EXPECT_EQ(dm->DB.scalar("SELECT StudentID FROM StudentClasses").toString(), "S1");
}

TEST_F(PlacementTest, AClassWithAttendanceOrGradesIsNotDeleted) {
    store(row("MATH"));
    store(row("ART"));
    enroll("S1", "MATH");
    enroll("S2", "MATH");
    enroll("S1", "ART");
    // The step is built by hand, so the test exercises the refusal in RemoveClass itself and not
    // the planning before it.
    const RemovalStep deleteIt{ClassRemoval::ClassDeleted, {}};
    dm->DB.exec(
        "INSERT INTO Attendance (StudentID, AttendanceDate, ClassID) VALUES ('S1', '2024-03-04', 'MATH')");
    EXPECT_EQ(CountClassRecords(*dm, "MATH").enrolled, 2);
    EXPECT_EQ(CountClassRecords(*dm, "MATH").attendance, 1);
    EXPECT_EQ(RemoveClass(*dm, deleteIt, "MATH"), ClassRemoval::Nothing);
    EXPECT_EQ(field("MATH", "Class"), "MATH");
    // All three enrollments remain, so the refusal comes before anything has been removed.
    EXPECT_EQ(enrollments(), 3);

    // With attendance gone, the grade row is the sole reason left to refuse.
    dm->DB.exec("DELETE FROM Attendance");
    dm->DB.exec("INSERT INTO GradeBook (StudentID, ClassID, GradeDate) VALUES ('S1', 'MATH', '2024-03-04')");
    EXPECT_EQ(CountClassRecords(*dm, "MATH").grades, 1);
    EXPECT_EQ(RemoveClass(*dm, deleteIt, "MATH"), ClassRemoval::Nothing);
    EXPECT_EQ(enrollments(), 3);

    // Without such records the class and its enrollments go together; other classes' stay.
    dm->DB.exec("DELETE FROM GradeBook");
    EXPECT_EQ(RemoveClass(*dm, deleteIt, "MATH"), ClassRemoval::ClassDeleted);
    EXPECT_EQ(field("MATH", "Class"), "");
    // Of three enrollments the two in MATH are gone, and the one left is S1 in ART.
    EXPECT_EQ(enrollments(), 1);
}

TEST_F(PlacementTest, DeleteOfAnEnrollmentThatIsNotThereChangesNothing) {
    store(row("MATH"));
    enroll("S2", "MATH");
    TSchedule f;
    f.StudentFilter = "S1";
    // S1 is not enrolled, so no row matches, and the enrollment of S2 must not be taken instead.
    EXPECT_EQ(RemoveClassForFilter(*dm, f, "MATH"), ClassRemoval::Nothing);
    // With no filter the step would delete the class, but an unknown key reports Nothing rather
    // than ClassDeleted.
    EXPECT_EQ(RemoveClassForFilter(*dm, TSchedule(), "NOSUCH"), ClassRemoval::Nothing);
    EXPECT_EQ(enrollments(), 1);
}

TEST_F(PlacementTest, AddStudentClassWritesAnUnpaidRow) {
    store(row("MATH"));
    AddStudentClass(*dm, "S1", "MATH", true);
    AddStudentClass(*dm, "S2", "MATH", false);
    // Each string joins the student, Paid and Tentative: S1 with 0 and 1 reads "S101", S2 with 0
    // and 0 reads "S200".
    EXPECT_EQ(dm->DB.column("SELECT StudentID || Paid || Tentative FROM StudentClasses ORDER BY StudentID"),
              (QVariantList{"S101", "S200"}));
    // A second enrollment of the same student in the same class is an engine error, and the first
    // row stays.
    EXPECT_THROW(AddStudentClass(*dm, "S1", "MATH", false), EngineError);
    EXPECT_EQ(enrollments(), 2);
}

TEST_F(PlacementTest, InstructorClashIncludesTheClassItself) {
    store(row("A", "Mo", "09:00:00", "10:00:00", {}, "Jones"));
    store(row("B", "Mo", "09:30:00", "11:00:00"));
    store(row("C", "Tu", "09:30:00", "11:00:00"));
    // Jones already teaches A, so A meets its own row and counts as a clash. A caller asking about
    // a class the instructor already has must expect this.
    EXPECT_TRUE(InstructorHasClash(*dm, "A", "Jones"));
    // B overlaps A on Monday from 9:30 to 10:00. C has the same hours on Tuesday, so there the day
    // rules the clash out.
    EXPECT_TRUE(InstructorHasClash(*dm, "B", "Jones"));
    EXPECT_FALSE(InstructorHasClash(*dm, "C", "Jones"));
    EXPECT_FALSE(InstructorHasClash(*dm, "C", "Nobody"));
}

// Midnight as a new time means that side is not given, and it is worked out from the old length.
// For a class of 1:30, an end of 12:00 gives a start of 10:30, and a start of 14:00 gives an end
// of 15:30. When both are given they are taken as they are, even if the length changes.
TEST(MovedClassTimes, Table) {
    const struct {
        QTime oldBegin, oldEnd, newBegin, newEnd, start, end;
    } cases[] = {
        {QTime(9, 0), QTime(10, 0), QTime(11, 0), QTime(12, 0), QTime(11, 0), QTime(12, 0)},
        {QTime(9, 0), QTime(10, 30), QTime(0, 0), QTime(12, 0), QTime(10, 30), QTime(12, 0)},
        {QTime(9, 0), QTime(10, 30), QTime(14, 0), QTime(0, 0), QTime(14, 0), QTime(15, 30)},
        {QTime(9, 0), QTime(10, 0), QTime(9, 0), QTime(11, 30), QTime(9, 0), QTime(11, 30)},
    };
    for (const auto& c : cases) {
        const PlacementTimes t = MovedClassTimes(c.oldBegin, c.oldEnd, c.newBegin, c.newEnd);
        EXPECT_EQ(t.start, c.start);
        EXPECT_EQ(t.end, c.end);
    }
}

// Unlike MovedClassTimes, the new end does not set the length when a start is given: an hour
// dropped on a row from 10:00 to 10:15 ends at 11:00. With a midnight start, the start is counted
// back from the new end.
TEST(DraggedClassTimes, AMoveKeepsTheLength) {
    const struct {
        QTime oldBegin, oldEnd, newBegin, newEnd, start, end;
    } cases[] = {
        // Rows of other lengths on the way do not change the class's length.
        {QTime(9, 0), QTime(10, 0), QTime(10, 0), QTime(10, 15), QTime(10, 0), QTime(11, 0)},
        {QTime(9, 0), QTime(10, 0), QTime(10, 15), QTime(11, 15), QTime(10, 15), QTime(11, 15)},
        {QTime(9, 0), QTime(10, 30), QTime(0, 0), QTime(12, 0), QTime(10, 30), QTime(12, 0)},
    };
    for (const auto& c : cases) {
        const PlacementTimes t = DraggedClassTimes(c.oldBegin, c.oldEnd, c.newBegin, c.newEnd);
        EXPECT_EQ(t.start, c.start);
        EXPECT_EQ(t.end, c.end);
    }
}

TEST_F(PlacementTest, TimeCheckIgnoresDaysAndTestsRoomBeforeInstructor) {
    store(row("A", "Mo", "09:00:00", "10:00:00", "B12", "Jones"));
    store(row("B", "Tu", "11:00:00", "12:00:00", "B12"));
    store(row("C", "We", "13:00:00", "14:00:00", {}, "Jones"));
    // B uses the same room from 11:00, so ending at exactly 11:00 is no overlap.
    EXPECT_EQ(CheckClassTimes(*dm, "A", QTime(9, 0), QTime(11, 0)), TimeConflict::None) << "touching";
    // This span meets B through the room and C through the instructor, and the room is the one
    // reported. From 12:30 it misses B, which leaves the instructor.
    EXPECT_EQ(CheckClassTimes(*dm, "A", QTime(10, 30), QTime(13, 30)), TimeConflict::Room);
    EXPECT_EQ(CheckClassTimes(*dm, "A", QTime(12, 30), QTime(13, 30)), TimeConflict::Instructor);
    // The class's own stored row is left out; otherwise keeping its times would conflict with
    // itself.
    EXPECT_EQ(CheckClassTimes(*dm, "A", QTime(9, 0), QTime(10, 0)), TimeConflict::None) << "its own place";
}

TEST_F(PlacementTest, SettersSaveThroughTheClassRules) {
    store(row("A", "Mo", "09:00:00", "10:00:00", "B12"));
    store(row("B", "Mo", "11:00:00", "12:00:00"));
    // Stands in for the message boxes and records them, so it must exist before the first setter
    // saves.
    qvtest::PrompterScope p;
    // B runs from 11 to 12 and A from 9 to 10, so sharing the room raises no warning yet.
    EXPECT_TRUE(SetClassRoom(*dm, "B", "B12"));
    EXPECT_TRUE(p->boxes().isEmpty());
    // The new times overlap A in the shared room. That brings a warning, but the save still goes
    // through and returns true.
    EXPECT_TRUE(SetClassTimes(*dm, "B", QTime(9, 30), QTime(10, 30)));
    EXPECT_EQ(field("B", "StartTime"), "09:30:00");
    EXPECT_TRUE(p->saw("A")) << "the room warning on saving lists the class now met";
    EXPECT_TRUE(SetClassInstructor(*dm, "B", "Jones"));
    EXPECT_EQ(field("B", "Instructor"), "Jones");
    // False means there was no such class to change.
    EXPECT_FALSE(SetClassRoom(*dm, "NOSUCH", "B12"));
}
