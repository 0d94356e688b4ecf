// The schedule search: odometer order over candidate lists, the limit, types without candidates,
// the prerequisite override, and the in-memory candidate lists the bulk run uses.
#include "enrollfixture.h"

#include "core/common/progress.h"
#include "core/demo/demorandom.h"
#include "core/enrollment/candidatepool.h"
#include "core/enrollment/classlists.h"
#include "core/enrollment/possibleschedules.h"

#include <QFile>

using namespace qv;

namespace {

// Three class types on Monday mornings. A student can attend two classes together only when
// their hours differ.
//   A1 09-10  A2 10-11
//   B1 09-10  B2 10-11  B3 11-12
//   C1 10-11  C2 11-12
class ScheduleSearchTest : public qvtest::EnrollTest {
protected:
    // The base SetUp comes first because the helpers below write rows into what it prepares.
    // "Empty" is registered but gets no class, unlike "Nope", which is wished for without ever
    // being registered.
    void SetUp() override {
        EnrollTest::SetUp();
        addStudent("S");
        for (const char* t : {"A", "B", "C", "Empty"})
            addType(t);
        addType("P", "Intro"); // S has not completed Intro
        const auto add = [this](const char* key, const char* type, const char* start, const char* end) {
            addClass({.key = key, .type = type, .start = start, .end = end});
        };
        add("A1", "A", "09:00:00", "10:00:00");
        add("A2", "A", "10:00:00", "11:00:00");
        add("B1", "B", "09:00:00", "10:00:00");
        add("B2", "B", "10:00:00", "11:00:00");
        add("B3", "B", "11:00:00", "12:00:00");
        add("C1", "C", "10:00:00", "11:00:00");
        add("C2", "C", "11:00:00", "12:00:00");
        // Noon touches no other class here, so only the missing Intro can keep P1 out of a
        // schedule.
        add("P1", "P", "12:00:00", "13:00:00");
    }
    // A log that cannot be opened reads as empty. The cases without messages rely on that, since
    // the file is removed before each search and need not exist afterwards.
    QString errorLog() {
        QFile f(cfg->DataPath + "qvErrors.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

struct SearchCase {
    const char* name;
    QStringList wish;
    int maxTries;
    bool override;
    QStringList lines; // classes of each line joined by blanks
    QStringList logged;
};

TEST_F(ScheduleSearchTest, OdometerOrder) {
    // With A1 B2, C1 is out because it shares 10-11 with B2, so C2 completes the first line. A1 B3
    // takes C1 but not C2, which shares 11-12 with B3. A2 rules out B2 and C1, and A2 B3 then
    // leaves no C, so A2 B1 C2 is the last line.
    const SearchCase cases[] = {
        // A1 B1 clashes at position 1: B moves on. After A1 B3 C1, C and then B run out: the carry
        // goes across two positions to A2, and B and C start over.
        {"every line", {"A", "B", "C"}, 0, false, {"A1 B2 C2", "A1 B3 C1", "A2 B1 C2"}, {}},
        {"first only", {"A", "B", "C"}, 1, false, {"A1 B2 C2"}, {}},
        {"limit two", {"A", "B", "C"}, 2, false, {"A1 B2 C2", "A1 B3 C1"}, {}},
        {"limit above the count", {"A", "B", "C"}, 10, false, {"A1 B2 C2", "A1 B3 C1", "A2 B1 C2"}, {}},
        {"negative limit is none", {"A", "B", "C"}, -1, false, {"A1 B2 C2", "A1 B3 C1", "A2 B1 C2"}, {}},
        // Lines follow the wish's order, and lines sharing their first choice come together.
        {"wish order", {"C", "A", "B"}, 0, false, {"C1 A1 B3", "C2 A1 B2", "C2 A2 B1"}, {}},
        {"type without classes left out",
         {"A", "Empty", "B"},
         0,
         false,
         {"A1 B2", "A1 B3", "A2 B1", "A2 B3"},
         {"Class type: Empty has no corresponding classes."}},
        {"unknown type left out",
         {"Nope", "A"},
         0,
         false,
         {"A1", "A2"},
         {"Class type: Nope has no corresponding classes."}},
        {"empty entries skipped", {"", "A", ""}, 0, false, {"A1", "A2"}, {}},
        {"no type with candidates",
         {"Empty"},
         0,
         false,
         {},
         {"Class type: Empty has no corresponding classes."}},
        {"nothing wished", {}, 0, false, {}, {}},
        {"prerequisite missing",
         {"A", "P"},
         0,
         false,
         {"A1", "A2"},
         {"Class type: P has no corresponding classes."}},
        {"prerequisite overridden", {"A", "P"}, 0, true, {"A1 P1", "A2 P1"}, {}},
        // A class never clashes with itself in a schedule: the same type twice pairs it with itself.
        {"same type twice", {"A", "A"}, 0, false, {"A1 A1", "A1 A2", "A2 A1", "A2 A2"}, {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(cfg->DataPath + "qvErrors.log");
        cfg->MaxScheduleTries = c.maxTries;
        NullProgress progress;
        QStringList got = PossibleSchedules(*dm, c.wish, "S", progress, c.override);
        for (QString& line : got)
            line.replace('\t', ' ');
        EXPECT_EQ(got, c.lines);
        // A line break follows each message, the last one too. No messages must give an empty
        // text, which the join alone would turn into a lone line break.
        const QString expectedLog = c.logged.isEmpty() ? QString() : c.logged.join('\n') + '\n';
        EXPECT_EQ(errorLog(), expectedLog);
    }
}

// Without a limit this wish has three schedules, so 2 cuts the search short. The value counts
// schedules found and must have reached the maximum by then.
TEST_F(ScheduleSearchTest, ProgressCountsLinesUpToTheLimit) {
    cfg->MaxScheduleTries = 2;
    Progress progress;
    PossibleSchedules(*dm, {"A", "B", "C"}, "S", progress, false);
    EXPECT_EQ(progress.maximum(), 2);
    EXPECT_EQ(progress.value(), 2);
}

// The second argument is a schedule line of tab-joined keys, and one clash in it is enough: B1
// passes A2 but shares 09-10 with A1. B3 starts just as A2 ends, and touching hours are no clash.
// An unknown key or an empty line clashes with nothing.
TEST_F(ScheduleSearchTest, ScheduleClashesSkipsTheSameKey) {
    EXPECT_TRUE(ScheduleClashes(*dm, "B1", "A2\tA1"));
    EXPECT_FALSE(ScheduleClashes(*dm, "B3", "A1\tA2"));
    EXPECT_FALSE(ScheduleClashes(*dm, "A1", "A1"));
    EXPECT_FALSE(ScheduleClashes(*dm, "Nope", "A1"));
    EXPECT_FALSE(ScheduleClashes(*dm, "A1", ""));
}

// The odometer as written down step by step: build from position 0, and at the first clash move
// that position on, start the later ones over and carry.
std::vector<std::vector<int>> plainOdometer(const std::vector<CandidateList>& lists, int maxTries) {
    // Each entry holds one index per list: choice[k] picks the class lists[k][choice[k]]. No list
    // after the first may be empty, because the loop reads its index 0 without looking at its
    // length.
    std::vector<std::vector<int>> found;
    const int n = int(lists.size());
    if (n == 0) return found;
    std::vector<int> choice(size_t(n), 0);
    const auto len = [&](int k) { return int(lists[size_t(k)].size()); };
    // Passes an overrun to the left. With lists of 2, 3 and 2 entries, 0 2 2 becomes 0 3 0 and
    // then 1 0 0. Position 0 is never wrapped: reaching len(0) is what ends the outer loop.
    const auto carry = [&](int k) {
        while (k > 0 && choice[size_t(k)] >= len(k) && choice[0] < len(0)) {
            choice[size_t(k)] = 0;
            ++choice[size_t(k - 1)];
            --k;
        }
    };
    while (choice[0] < len(0)) {
        std::vector<const ClassSlot*> soFar;
        int clashAt = -1;
        for (int k = 0; k < n && clashAt < 0; ++k) {
            const ClassSlot* c = lists[size_t(k)][size_t(choice[size_t(k)])];
            if (ScheduleClashes(*c, soFar))
                clashAt = k;
            else
                soFar.push_back(c);
        }
        if (clashAt >= 0) {
            // No choice further right can undo a clash between this class and an earlier one, so
            // the combinations sharing this prefix are skipped together. From A1 B1 C1 the choice
            // 0 0 0 becomes 0 1 0, and A1 B1 C2 is never built.
            ++choice[size_t(clashAt)];
            for (int j = clashAt + 1; j < n; ++j)
                choice[size_t(j)] = 0;
            carry(clashAt);
            continue;
        }
        found.push_back(choice);
        // Moves on to the following combination. The limit is tested only after a schedule was
        // added; 0 and negative values never match and let the search run to its end.
        ++choice[size_t(n - 1)];
        if (maxTries >= 1 && int(found.size()) == maxTries) break;
        carry(n - 1);
    }
    return found;
}

TEST(ScheduleSearch, SameLinesAsThePlainOdometer) {
    DemoRandom rng(16);
    const QStringList days{"Mo", "Tu", "Mo,We", "Sa"};
    for (int round = 0; round < 300; ++round) {
        // The lower bounds keep each list from being empty, which plainOdometer needs. At most
        // five lists of five classes mean at most 3125 combinations a round, few enough for the
        // plain way.
        std::vector<std::vector<ClassSlot>> store(size_t(rng.between(1, 5)));
        for (size_t k = 0; k < store.size(); ++k) {
            store[k].resize(size_t(rng.between(1, 5)));
            for (size_t i = 0; i < store[k].size(); ++i) {
                ClassSlot& s = store[k][i];
                // Now and then a class of an earlier list again: the same key never clashes.
                s.key = rng.percent(10) ? QString("K0_0") : QString("K%1_%2").arg(k).arg(i);
                s.term = rng.percent(20) ? QString() : QString("T");
                s.setDays(days[rng.bounded(int(days.size()))]);
                const int hour = rng.between(8, 11);
                s.setTimes(QTime(hour, 0), QTime(hour + rng.between(1, 2), 0));
            }
        }
        std::vector<CandidateList> lists;
        // The candidate lists hold pointers into store, which must not be resized while they are
        // in use. Both loops go by reference, since the address of a copy would dangle.
        for (const auto& s : store) {
            CandidateList l;
            for (const ClassSlot& c : s)
                l.push_back(&c);
            lists.push_back(l);
        }
        for (int maxTries : {0, 1, 3}) {
            SCOPED_TRACE(round);
            // Compares the index vectors and their order, so SearchSchedules has to find the same
            // schedules in the same sequence, and under a limit the same first ones.
            EXPECT_EQ(SearchSchedules(lists, maxTries), plainOdometer(lists, maxTries))
                << "limit " << maxTries;
        }
    }
}

// The bulk run's candidate lists, read once, against CandidateClasses reading the tables, for
// every rule that keeps a class out, before and after enrollments.
class CandidatePoolTest : public qvtest::EnrollTest {
protected:
    // Each class of T but T_ok is there for a rule of its own: taken seats, no seats, security,
    // and hours, as T_late starts at 20:00 when S's availability ends. Free has no grade, and E2
    // ends at 23:30, past the availability of all three students.
    void SetUp() override {
        EnrollTest::SetUp();
        addStudent("S", 5);
        addStudent("G7", 7);
        addStudent("Free");
        addPreReq("S", "Intro");
        addType("T", "", 5);
        addType("Hard", "Advanced");
        addType("Easy", "Intro");
        addClass({.key = "T_ok", .type = "T"});
        addClass({.key = "T_full", .type = "T", .days = "Tu", .capacity = 1});
        addClass({.key = "T_zero", .type = "T", .days = "We", .capacity = 0});
        addClass({.key = "T_admin", .type = "T", .days = "Th", .security = "A"});
        addClass({.key = "T_late", .type = "T", .days = "Fr", .start = "20:00:00", .end = "21:00:00"});
        addClass({.key = "H1", .type = "Hard", .days = "Sa"});
        addClass({.key = "E1", .type = "Easy", .start = "09:30:00", .end = "10:30:00"});
        addClass({.key = "E2", .type = "Easy", .days = "Tu", .start = "22:30:00", .end = "23:30:00"});
        addClass({.key = "NoType", .type = "Unlisted", .days = "Su"});
        fill("T_full", 1);
        addAvailability("S", "00:00:00", "20:00:00");
        addAvailability("G7", "00:00:00", "23:00:00");
        addAvailability("Free", "00:00:00", "23:00:00");
    }
    void compareAll(const CandidatePool& pool) {
        for (const char* student : {"S", "G7", "Free", "Nobody", ""})
            for (const char* type : {"T", "Hard", "Easy", "Unlisted", "Missing"})
                for (bool override : {false, true}) {
                    // Joined by tabs, the keys have the form CandidateClasses returns, so their
                    // order is compared too.
                    QStringList keys;
                    for (const ClassSlot* c : pool.candidates(type, student, override))
                        keys << c->key;
                    EXPECT_EQ(keys.join('\t'), CandidateClasses(*dm, type, student, override))
                        << student << " " << type << (override ? " override" : "");
                    // A reason has to be given exactly when the list is empty.
                    EXPECT_EQ(keys.isEmpty(), !pool.noCandidatesReason(type, student, override).isEmpty());
                }
    }
};

TEST_F(CandidatePoolTest, SameCandidatesAsTheTables) {
    for (bool admin : {true, false}) {
        SCOPED_TRACE(admin ? "administrator" : "ordinary user");
        cfg->IsAdministrator = admin;
        compareAll(CandidatePool::load(*dm));
    }
    // Enrollments noted in the pool count as rows written.
    CandidatePool pool = CandidatePool::load(*dm);
    enroll("Free", "T_ok");
    enroll("G7", "T_ok");
    pool.noteEnrolled("Free", {"T_ok"});
    pool.noteEnrolled("G7", {"T_ok"});
    sql("UPDATE Classes SET Capacity = 3 WHERE Class = 'T_ok'");
    compareAll(CandidatePool::load(*dm));
    enroll("S", "E1");
    compareAll(CandidatePool::load(*dm));
}

TEST_F(CandidatePoolTest, ReasonsForNoCandidates) {
    cfg->IsAdministrator = false;
    // With Intro, Free meets the prerequisite of Easy, which leaves only time as the reason: E1 is
    // already among Free's classes, and E2 ends after 23:00. The pool reads the tables once, so
    // these rows must be written before the load.
    addPreReq("Free", "Intro");
    enroll("Free", "E1");
    const CandidatePool pool = CandidatePool::load(*dm);
    const struct {
        const char* student;
        const char* type;
        const char* reason;
    } cases[] = {
        {"G7", "T", "it is for another grade"},
        {"S", "Hard", "its prerequisites are not met"},
        {"S", "Missing", "it has no classes"},
        {"Free", "Easy",
         "every class clashes with the student's classes or is outside the student's availability"},
        {"S", "T", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pool.noCandidatesReason(c.type, c.student, false), c.reason) << c.student << " " << c.type;
}

} // namespace
