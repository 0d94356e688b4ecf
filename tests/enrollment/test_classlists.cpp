#include "enrollfixture.h"
#include "core/enrollment/classlists.h"
#include "core/scheduling/schedule.h"

#include <functional>

using namespace qv;

namespace {

// Student S (grade 5, has completed "Intro") is enrolled in A_left (Mo 08:00-09:00) and B_dropped.
// Every other class but C_ok and L_easy fails exactly one rule.
class ClassListTest : public qvtest::EnrollTest {
protected:
    void SetUp() override {
        EnrollTest::SetUp();
        addStudent("S", 5);
        addPreReq("S", "Intro");
        addType("T", "", 5);
        addType("Kids", "", 3);
        addType("Hard", "Advanced", 5);
        addType("Easy", "Intro", 5);
        auto add = [this](qvtest::ClassRow c) {
            if (c.term.isEmpty()) c.term = "Fall";
            addClass(c);
        };
        add({.key = "A_left", .start = "08:00:00", .end = "09:00:00"});
        // Stored for S: offered back whatever the rules say.
        add({.key = "B_dropped", .type = "Kids", .term = "Spring", .capacity = 1, .security = "A"});
        add({.key = "C_ok"});
        add({.key = "D_full", .capacity = 1});
        add({.key = "E_zero", .capacity = 0});
        add({.key = "F_grade", .type = "Kids"});
        add({.key = "G_unavail", .start = "20:00:00", .end = "21:00:00"}); // outside S's hours
        add({.key = "H_clash", .start = "08:30:00", .end = "09:30:00"});
        add({.key = "I_admin", .security = "A"});
        add({.key = "J_term", .term = "Spring"});
        add({.key = "K_prereq", .type = "Hard"});
        add({.key = "L_easy", .type = "Easy"});
        enroll("S", "A_left");
        enroll("S", "B_dropped");
        fill("D_full", 1);
        ordinaryUser();
        // S may attend any day from 00:00 to 20:00; the filter shows the fall term.
        addAvailability("S", "00:00:00", "20:00:00");
        cfg->Schedule = std::make_shared<TSchedule>();
        cfg->Schedule->TermFilter = "fall";
    }
    QStringList available() { return AvailableClasses(*dm, "S", left, override); }

    QStringList left{"A_left"};
    bool override = false;
};

const QStringList kOffered{"B_dropped", "C_ok", "L_easy"};

} // namespace

TEST_F(ClassListTest, AvailableClassesSkipsEachRule) {
    EXPECT_EQ(available(), kOffered);
}

// Each row lifts the one rule that keeps a class off; the class then joins the list.
class AvailableClassesRule;
struct LiftRule {
    const char* cls;
    std::function<void(AvailableClassesRule&)> lift;
};

class AvailableClassesRule : public ClassListTest, public ::testing::WithParamInterface<LiftRule> {
public:
    using ClassListTest::left;
    using ClassListTest::override;
    using EnrollTest::cfg;
    using EnrollTest::sql;
};

TEST_P(AvailableClassesRule, LiftingTheRuleOffersTheClass) {
    const LiftRule& rule = GetParam();
    ASSERT_FALSE(available().contains(rule.cls));
    rule.lift(*this);
    QStringList expected = kOffered;
    expected << rule.cls;
    expected.sort();
    EXPECT_EQ(available(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AvailableClassesRule,
    ::testing::Values(
        LiftRule{
            "D_full",
            [](AvailableClassesRule& t) { t.sql("UPDATE Classes SET Capacity = 2 WHERE Class = 'D_full'"); }},
        LiftRule{
            "E_zero",
            [](AvailableClassesRule& t) { t.sql("UPDATE Classes SET Capacity = 1 WHERE Class = 'E_zero'"); }},
        LiftRule{"F_grade",
                 [](AvailableClassesRule& t) {
                     t.sql("UPDATE ClassTypes SET Grade = 5 WHERE ClassType = 'Kids'");
                 }},
        LiftRule{"G_unavail",
                 [](AvailableClassesRule& t) { t.sql("UPDATE Availability SET TimeTo = '22:00:00'"); }},
        LiftRule{"H_clash",
                 [](AvailableClassesRule& t) {
                     t.sql("UPDATE Classes SET StartTime = '09:00:00', EndTime = '09:30:00' WHERE Class = "
                           "'H_clash'");
                 }},
        LiftRule{"I_admin", [](AvailableClassesRule& t) { t.cfg->IsAdministrator = true; }},
        LiftRule{"J_term", [](AvailableClassesRule& t) { t.cfg->Schedule->TermFilter.clear(); }},
        LiftRule{"K_prereq", [](AvailableClassesRule& t) { t.override = true; }}),
    [](const ::testing::TestParamInfo<LiftRule>& info) { return std::string(info.param.cls); });

TEST_F(ClassListTest, RefusedClassesComeWithTheirReasons) {
    QList<RefusedClass> refused;
    // Asking for the refused classes leaves the available list as it is.
    EXPECT_EQ(AvailableClasses(*dm, "S", left, override, &refused), kOffered);
    QStringList shown;
    for (const RefusedClass& r : refused)
        shown << r.key + ": " + r.reason;
    // Not the administrators' class (an ordinary user), not the spring class (the filter shows
    // fall): those are not offered at all.
    EXPECT_EQ(shown, (QStringList{"D_full: Full: 1 of 1 seats taken", "E_zero: Full: 0 of 0 seats taken",
                                  "F_grade: For grade 3 (grade 5)", "G_unavail: Not available at this time",
                                  "H_clash: Clashes with A_left", "K_prereq: Prerequisites not met: Advanced"}));

    // With the prerequisites overridden K_prereq is offered, so it is no longer refused.
    override = true;
    refused.clear();
    EXPECT_TRUE(AvailableClasses(*dm, "S", left, override, &refused).contains("K_prereq"));
    for (const RefusedClass& r : refused)
        EXPECT_NE(r.key, "K_prereq");

    // A group is offered only what it has and nothing is refused.
    cfg->SchedulingType = 1;
    refused.clear();
    AvailableClasses(*dm, "S", left, override, &refused);
    EXPECT_TRUE(refused.isEmpty());
}

TEST_F(ClassListTest, StoredClassMovedOutIsOfferedBack) {
    // Nothing on the left: A_left comes back, and H_clash no longer clashes with anything.
    left.clear();
    EXPECT_EQ(available(), (QStringList{"A_left", "B_dropped", "C_ok", "H_clash", "L_easy"}));
}

TEST_F(ClassListTest, GroupsAreOfferedOnlyWhatTheyHave) {
    cfg->SchedulingType = 1;
    EXPECT_EQ(AvailableClasses(*dm, "S", {"A_left"}, true), QStringList{"B_dropped"});
    EXPECT_EQ(AvailableClasses(*dm, "S", {}, true), (QStringList{"A_left", "B_dropped"}));
}

TEST_F(ClassListTest, AvailableClassTypes) {
    addType("Empty");  // no classes
    addType("Taken");  // S has a class of it
    addType("Wanted"); // already desired
    addClass({.key = "Tk", .type = "Taken", .capacity = 0});
    addClass({.key = "W1", .type = "Wanted"});
    enroll("S", "Tk");
    // Kids: wrong grade; Hard: prerequisite missing; T: S already has A_left.
    EXPECT_EQ(AvailableClassTypes(*dm, "S", {"Wanted"}, false), QStringList{"Easy"});
    EXPECT_EQ(AvailableClassTypes(*dm, "S", {"Wanted"}, true), (QStringList{"Easy", "Hard"}));
    sql("DELETE FROM StudentClasses WHERE Class = 'A_left'");
    EXPECT_EQ(AvailableClassTypes(*dm, "S", {}, false), (QStringList{"Easy", "T", "Wanted"}));
}

TEST_F(ClassListTest, CandidateClasses) {
    addType("C", "", 5);
    // Index order of ClassType is the order the classes were added in, not their keys.
    addClass({.key = "C2", .type = "C", .days = "Tu"});
    addClass({.key = "C1", .type = "C", .days = "We"});
    addClass({.key = "C_admin", .type = "C", .days = "Th", .security = "A"});
    addClass({.key = "C_clash", .type = "C", .term = "Fall", .start = "08:30:00", .end = "08:45:00"});
    addClass({.key = "C_own", .type = "C", .days = "Fr"});
    addClass({.key = "C_zero", .type = "C", .days = "Sa", .capacity = 0});
    addClass({.key = "C_unavail", .type = "C", .days = "Su", .start = "19:30:00", .end = "20:30:00"});
    enroll("S", "C_own");

    EXPECT_EQ(CandidateClasses(*dm, "C", "S", false), "C2\tC1");
    cfg->IsAdministrator = true;
    EXPECT_EQ(CandidateClasses(*dm, "C", "S", false), "C2\tC1\tC_admin");

    EXPECT_EQ(CandidateClasses(*dm, "Kids", "S", true), "");  // wrong grade for every class
    EXPECT_EQ(CandidateClasses(*dm, "Hard", "S", false), ""); // prerequisite missing
    EXPECT_EQ(CandidateClasses(*dm, "Hard", "S", true), "K_prereq");
    cfg->SchedulingType = 1;
    EXPECT_EQ(CandidateClasses(*dm, "C", "S", true), "");
}
