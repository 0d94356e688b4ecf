/*
 * Checks the rules that decide whether a student may take a class: seats, grade, prerequisites,
 * and whether an enrollment is only tentative. The tests start from the same few rows, then change
 * a table or a setting and ask again, so the order of lines within a test matters. The answers
 * follow the tables and cfg as they are at the time of the call; once SchedulingType is 1, the
 * same calls go by the rules for groups.
 */
#include "enrollfixture.h"
#include "core/enrollment/enrollment.h"

using namespace qv;
using qvtest::ClassRow;

namespace {

class Predicates : public qvtest::EnrollTest {
protected:
    void SetUp() override {
        EnrollTest::SetUp();
        addType("Math", "Algebra,Geometry", 5);
        addType("Art");
        // Two seats for the two enrollments below, so M1 starts out exactly full.
        addClass({.key = "M1", .type = "Math", .capacity = 2});
        addClass({.key = "Zero", .type = "Art", .capacity = 0});
        addStudent("S1", 5);
        addStudent("S2");
        addGroup("G1", 7);
        enroll("S1", "M1");
        enroll("S2", "M1", false, true);
    }
};

} // namespace

TEST_F(Predicates, CountsAndFullness) {
    EXPECT_EQ(EnrolledCount(*dm, "M1"), 2); // the tentative row counts
    EXPECT_EQ(EnrolledCount(*dm, "Zero"), 0);
    // Classes without enrollments have no entry in the hash, so Zero is missing rather than 0.
    EXPECT_EQ(EnrolledCounts(*dm), (QHash<QString, int>{{"M1", 2}}));
    EXPECT_TRUE(IsClassFull(*dm, "M1"));
    EXPECT_TRUE(IsClassFull(*dm, "Zero")); // capacity 0 is always full
    EXPECT_TRUE(IsClassFull(*dm, "Nowhere"));
    sql("UPDATE Classes SET Capacity = 3 WHERE Class = 'M1'");
    EXPECT_FALSE(IsClassFull(*dm, "M1"));

    // With group scheduling a class is full as soon as any group has it, whatever its capacity.
    cfg->SchedulingType = 1;
    // M1 has two of three seats taken and still counts as full, while Zero, with no enrollment,
    // does not.
    EXPECT_TRUE(IsClassFull(*dm, "M1"));
    EXPECT_FALSE(IsClassFull(*dm, "Zero"));
}

TEST_F(Predicates, MembershipAndTypes) {
    EXPECT_TRUE(IsStudentInClass(*dm, "S1", "M1"));
    EXPECT_FALSE(IsStudentInClass(*dm, "S1", "Zero"));
    EXPECT_FALSE(IsStudentInClass(*dm, "", "M1"));
    EXPECT_TRUE(HasClassOfType(*dm, "S1", "Math"));
    EXPECT_FALSE(HasClassOfType(*dm, "S1", "Art"));
    EXPECT_TRUE(ClassTypeHasClasses(*dm, "Art"));
    EXPECT_FALSE(ClassTypeHasClasses(*dm, "Music"));
    enroll("S1", "");
    enroll("S1", "A0");
    EXPECT_EQ(StudentClassList(*dm, "S1"), (QStringList{"A0", "M1"})); // key order, empty left out
}

TEST_F(Predicates, GradeMatches) {
    // An empty student matches any grade, and an empty grade matches even an unknown student;
    // otherwise the grades must be equal.
    struct Case {
        const char* student;
        const char* grade;
        bool expected;
    } cases[] = {
        {"", "5", true},        {"S1", "", true},     {"S1", "5", true},
        {"S1", "6", false},     {"S2", "5", false}, // no grade on record
        {"Nobody", "5", false}, {"Nobody", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GradeMatches(*dm, c.student, c.grade), c.expected) << c.student << " " << c.grade;

    cfg->SchedulingType = 1; // groups' grades
    EXPECT_TRUE(GradeMatches(*dm, "G1", "7"));
    EXPECT_FALSE(GradeMatches(*dm, "S1", "5"));
}

TEST_F(Predicates, PreReqs) {
    addPreReq("S1", "Algebra");
    EXPECT_TRUE(PreReqsMet(*dm, "S1", ""));
    EXPECT_TRUE(PreReqsMet(*dm, "S1", "Algebra"));
    EXPECT_FALSE(PreReqsMet(*dm, "S1", "Algebra,Geometry"));
    addPreReq("S1", "Geometry");
    EXPECT_TRUE(PreReqsMet(*dm, "S1", "Algebra,Geometry"));
    EXPECT_TRUE(PreReqsMet(*dm, "S1", "\"Algebra\",Geometry"));
    // A list entry with a blank in front is a different name.
    EXPECT_FALSE(PreReqsMet(*dm, "S1", "Algebra, Geometry"));

    // The last argument tells whether the key names a class type or a class; for M1 the
    // prerequisites come from its type Math.
    EXPECT_TRUE(ClassPreReqsMet(*dm, "S1", "Math", true));
    EXPECT_FALSE(ClassPreReqsMet(*dm, "S2", "Math", true));
    EXPECT_FALSE(ClassPreReqsMet(*dm, "S2", "M1", false));
    EXPECT_TRUE(ClassPreReqsMet(*dm, "S2", "Zero", false));    // Art has none
    EXPECT_TRUE(ClassPreReqsMet(*dm, "S2", "Nowhere", false)); // unknown class
    EXPECT_TRUE(ClassPreReqsMet(*dm, "S2", "Music", true));    // unknown class type
    EXPECT_TRUE(ClassPreReqsMet(*dm, "", "Math", true));       // no student
    cfg->SchedulingType = 1;
    // S2 failed this same call above; under group scheduling the missing prerequisites no longer
    // count.
    EXPECT_TRUE(ClassPreReqsMet(*dm, "S2", "Math", true));
}

TEST_F(Predicates, TentativeRule) {
    cfg->TentativeUserScheduling = true;
    EXPECT_FALSE(TentativeEnrollment()); // security off: every user is an administrator
    ordinaryUser(true);
    EXPECT_TRUE(TentativeEnrollment());
    ordinaryUser(false);
    EXPECT_FALSE(TentativeEnrollment());
}
