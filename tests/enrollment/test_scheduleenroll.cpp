// The students chosen in the Class Selector enrolled in one schedule line: each is checked first
// and written all or nothing; whoever cannot take the line is named with the reason.
#include "enrollfixture.h"

#include "core/enrollment/scheduleenroll.h"

using namespace qv;
using qvtest::Enrollment;

namespace {

// M1 (Mo 09-10, two places, one taken) and H1 (Mo 10-11); X1 (Mo 09:30-10:30) clashes with both.
class ScheduleEnrollTest : public qvtest::EnrollTest {
protected:
    void SetUp() override {
        EnrollTest::SetUp();
        addType("MATH");
        addType("HIST");
        addClass({.key = "M1", .type = "MATH", .start = "09:00:00", .end = "10:00:00", .capacity = 2});
        addClass({.key = "H1", .type = "HIST", .start = "10:00:00", .end = "11:00:00"});
        addClass({.key = "X1", .type = "HIST", .start = "09:30:00", .end = "10:30:00"});
        fill("M1", 1);
        for (const char* s : {"S1", "S2", "S3", "S4"})
            addStudent(s);
    }
};

TEST_F(ScheduleEnrollTest, RefusalReasons) {
    enroll("S2", "H1");
    enroll("S3", "X1");
    const struct {
        const char* student;
        const char* line;
        const char* reason;
    } cases[] = {
        {"S1", "M1\tH1", ""},
        {"S2", "M1\tH1", "already has H1."},
        {"S3", "M1\tH1", "M1 conflicts with one of the student's classes."},
        {"S4", "X1", ""},
        {"S1", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScheduleLineRefusal(*dm, c.line, c.student), c.reason) << c.student << " " << c.line;
    sql("UPDATE Classes SET Capacity = 1 WHERE Class = 'M1'");
    EXPECT_EQ(ScheduleLineRefusal(*dm, "H1\tM1", "S1"), "M1 is already at maximum capacity.");
}

TEST_F(ScheduleEnrollTest, EveryStudentWhoCanTakeTheLineIsEnrolled) {
    enroll("S3", "X1");
    addWaiting("S1", "HIST");
    // M1 has two places left: S1 and S2 take them. S3 clashes; S4 is refused by the database on
    // his second row and keeps nothing.
    sql("UPDATE Classes SET Capacity = 3 WHERE Class = 'M1'");
    qvtest::RefuseRows(dm->DB, "refuse", "BEFORE INSERT", "StudentClasses", "NEW.StudentID = 'S4' AND NEW.Class = 'H1'",
                       "refused by the test");
    const ScheduleEnrollment result = EnrollStudentsInSchedule(*dm, "M1\tH1", {"S1", "S3", "S4", "S2"});
    EXPECT_EQ(result.enrolled, (QStringList{"S1", "S2"}));
    EXPECT_EQ(rows("S1"), (QList<Enrollment>{{"H1", false, false}, {"M1", false, false}}));
    EXPECT_EQ(rows("S2"), (QList<Enrollment>{{"H1", false, false}, {"M1", false, false}}));
    EXPECT_EQ(rows("S3"), (QList<Enrollment>{{"X1", false, false}}));
    EXPECT_EQ(rows("S4"), QList<Enrollment>{});
    EXPECT_EQ(waiting("S1"), QStringList{});
    EXPECT_EQ(ScheduleEnrollWarning(result), "These students were not enrolled:\n"
                                             "S3: M1 conflicts with one of the student's classes.\n"
                                             "S4: the database refused the enrollment.");

    // The class is full now: the next student is told so.
    const ScheduleEnrollment full = EnrollStudentsInSchedule(*dm, "M1\tH1", {"S4"});
    EXPECT_TRUE(full.enrolled.isEmpty());
    EXPECT_EQ(ScheduleEnrollWarning(full), "These students were not enrolled:\nS4: M1 is already at maximum capacity.");
    EXPECT_EQ(ScheduleEnrollWarning(EnrollStudentsInSchedule(*dm, "H1", {})), "");
}

} // namespace
