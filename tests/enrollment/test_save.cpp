/*
 * Exercises saving class lists: SaveEnrollment takes the students one after the other, checks the
 * new list against capacity and clashes, and replaces the student's rows in one transaction. A
 * warning stops the whole run, while a database error costs only the student it hits; students
 * saved earlier stay saved in both cases. The outcome shows in the returned result, in the rows
 * left in the tables and in the message boxes caught by a prompter. The last test runs two saves
 * at once, each on a connection of its own.
 */
#include "enrollfixture.h"
#include "core/enrollment/enrollsave.h"
#include "scriptedprompter.h"

#include <latch>
#include <mutex>
#include <thread>

using namespace qv;
using qvtest::Enrollment;

namespace {

class SaveTest : public qvtest::EnrollTest {
protected:
    void SetUp() override {
        EnrollTest::SetUp();
        addType("Math");
        addType("Art");
        // M1 ends as A1 starts, so the two go together, while M2 overlaps both. Zero and One lie
        // on different days, so that capacity is what matters for them.
        addClass({.key = "M1", .type = "Math", .start = "09:00:00", .end = "10:00:00"});
        addClass({.key = "M2", .type = "Math", .start = "09:30:00", .end = "10:30:00"}); // clashes with M1
        addClass({.key = "A1", .type = "Art", .start = "10:00:00", .end = "11:00:00"});
        addClass({.key = "Zero", .type = "Art", .days = "Tu", .capacity = 0});
        addClass({.key = "One", .type = "Art", .days = "We", .capacity = 1});
        for (const char* s : {"S1", "S2", "S3"})
            addStudent(s);
    }
    EnrollmentSaveResult save(const QStringList& students, const QStringList& classes) {
        return SaveEnrollment(*dm, students, classes);
    }
    qvtest::PrompterScope prompter;
};

} // namespace

TEST_F(SaveTest, WarningsStopBeforeWriting) {
    struct Case {
        QStringList classes;
        QString warning;
    } cases[] = {
        {{"A1", "Zero"}, "Zero is already at maximum capacity."},
        {{"M1", "A1", "M2"}, "M1 conflicts with M2."},
        // Checked class by class: the capacity of M2's predecessor comes before M1's clash.
        {{"Zero", "M1", "M2"}, "Zero is already at maximum capacity."},
        {{"Gone"}, "Gone is already at maximum capacity."}, // deleted since the list was loaded
    };
    enroll("S1", "A1", true);
    for (const Case& c : cases) {
        prompter->clear();
        const EnrollmentSaveResult r = save({"S1"}, c.classes);
        EXPECT_TRUE(r.stopped);
        EXPECT_TRUE(r.saved.isEmpty());
        // In the second case A1 and M2 overlap as well, from 10:00 to 10:30, but only the first
        // clash found is shown. The assertion also guards the index 0 used next.
        ASSERT_EQ(prompter->boxes().size(), 1);
        EXPECT_EQ(prompter->boxes()[0].caption, "Warning");
        EXPECT_EQ(prompter->boxes()[0].text, c.warning);
        EXPECT_EQ(rows("S1"), (QList<Enrollment>{{"A1", true, false}}));
    }
}

TEST_F(SaveTest, StudentKeepsClassThatHasSinceBecomeFull) {
    enroll("S1", "One");
    sql("UPDATE Classes SET Capacity = 0 WHERE Class = 'One'");
    // One has no seats any more, but S1 already holds it, so its capacity does not stop the save.
    const EnrollmentSaveResult r = save({"S1"}, {"One", "A1"});
    EXPECT_FALSE(r.stopped);
    EXPECT_TRUE(prompter->boxes().isEmpty());
    EXPECT_EQ(rows("S1"), (QList<Enrollment>{{"A1", false, false}, {"One", false, false}}));
}

TEST_F(SaveTest, EverySelectedStudentGetsTheSameList) {
    enroll("S1", "M1");
    enroll("S2", "Zero"); // kept although the class is full for everyone else
    enroll("S3", "M2");
    const QStringList list{"A1", "M1"};
    // The list replaces what each student had. M2 overlaps both A1 and M1 but does not count
    // against S3, because it is not on the new list and goes in the same save.
    const EnrollmentSaveResult r = save({"S1", "S2", "S3"}, list);
    EXPECT_EQ(r.saved, (QStringList{"S1", "S2", "S3"}));
    for (const char* s : {"S1", "S2", "S3"})
        EXPECT_EQ(rows(s), (QList<Enrollment>{{"A1", false, false}, {"M1", false, false}})) << s;
}

TEST_F(SaveTest, WarningForSecondStudentLeavesFirstSavedAndThirdUntouched) {
    enroll("S3", "M2");
    // One has a single place: S1 takes it, so S2 finds it full.
    const EnrollmentSaveResult r = save({"S1", "S2", "S3"}, {"One", "A1"});
    // stopped can be true while saved is not empty, so a caller has to look at both to know what
    // was written.
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.saved, QStringList{"S1"});
    EXPECT_EQ(prompter->texts(), QStringList{"One is already at maximum capacity."});
    EXPECT_EQ(rows("S1"), (QList<Enrollment>{{"A1", false, false}, {"One", false, false}}));
    EXPECT_TRUE(rows("S2").isEmpty());
    EXPECT_EQ(rows("S3"), (QList<Enrollment>{{"M2", false, false}}));
}

// Rewriting a student's rows must not lose what he paid for.
TEST_F(SaveTest, KeptClassesKeepTheirPaidValue) {
    enroll("S1", "M1", true);
    enroll("S1", "Zero", true);
    enroll("S1", "One", false);
    // One is left out and so dropped; A1 is new and starts unpaid. Zero has no seats, yet passes
    // because S1 already has it.
    const EnrollmentSaveResult r = save({"S1"}, {"M1", "Zero", "A1"});
    EXPECT_EQ(r.saved, QStringList{"S1"});
    EXPECT_EQ(rows("S1"),
              (QList<Enrollment>{{"A1", false, false}, {"M1", true, false}, {"Zero", true, false}}));
}

TEST_F(SaveTest, OrdinaryUserWritesTentativeRows) {
    enroll("S1", "M1", true);
    ordinaryUser(true);
    save({"S1"}, {"M1", "A1"});
    // The kept row is written again, tentative as well, and keeps its payment.
    EXPECT_EQ(rows("S1"), (QList<Enrollment>{{"A1", false, true}, {"M1", true, true}}));

    // Without the setting, or by an administrator, rows are firm.
    ordinaryUser(false);
    // Saving the same list again turns both rows from tentative to firm: that flag is set anew on
    // each save, while the payment is carried over.
    save({"S1"}, {"M1", "A1"});
    EXPECT_EQ(rows("S1"), (QList<Enrollment>{{"A1", false, false}, {"M1", true, false}}));
    cfg->IsAdministrator = true;
    cfg->TentativeUserScheduling = true;
    save({"S2"}, {"A1"});
    EXPECT_EQ(rows("S2"), (QList<Enrollment>{{"A1", false, false}}));
}

TEST_F(SaveTest, WaitingListRowsOfEnrolledTypesAreRemoved) {
    addWaiting("S1", "Math");
    addWaiting("S1", "Art");
    addWaiting("S2", "Math");
    save({"S1"}, {"M1"});
    EXPECT_EQ(waiting("S1"), QStringList{"Art"});
    EXPECT_EQ(waiting("S2"), QStringList{"Math"});
}

TEST_F(SaveTest, DatabaseErrorRollsBackThatStudentAndGoesOn) {
    enroll("S2", "M1", true);
    addWaiting("S2", "Art");
    // Only inserts for S2 are refused, so the old rows have already been deleted when the save
    // fails, and there is something to roll back.
    qvtest::RefuseRows(dm->DB, "refuse_s2", "BEFORE INSERT", "StudentClasses", "NEW.StudentID = 'S2'",
                       "the disk is full");
    const EnrollmentSaveResult r = save({"S1", "S2", "S3"}, {"A1"});
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.saved, (QStringList{"S1", "S3"}));
    EXPECT_EQ(r.failed, QStringList{"S2"});
    ASSERT_EQ(prompter->boxes().size(), 1);
    EXPECT_EQ(prompter->boxes()[0].caption, "Warning");
    EXPECT_TRUE(prompter->boxes()[0].text.contains("the disk is full"))
        << prompter->boxes()[0].text.toStdString();
    // S2's delete was rolled back with the failed insert.
    EXPECT_EQ(rows("S2"), (QList<Enrollment>{{"M1", true, false}}));
    // A successful save of A1 would have removed this entry, so it must still be there after the
    // failed one.
    EXPECT_EQ(waiting("S2"), QStringList{"Art"});
    EXPECT_EQ(rows("S3"), (QList<Enrollment>{{"A1", false, false}}));
}

TEST_F(SaveTest, KeysWithQuotesAreData) {
    addStudent("O'Neil");
    addClass({.key = "Drama'1", .type = "Art", .days = "Fr"});
    enroll("O'Neil", "M1");
    // Both keys contain a quote that would end a string literal in SQL. M1 must be gone
    // afterwards, so the delete has to cope with the quote as well as the insert.
    save({"O'Neil"}, {"Drama'1"});
    EXPECT_EQ(rows("O'Neil"), (QList<Enrollment>{{"Drama'1", false, false}}));
    EXPECT_TRUE(prompter->boxes().isEmpty());
}

TEST_F(SaveTest, DropNoticesForCommittedDropsOnly) {
    sql("UPDATE Classes SET Email = ' art@school.example ' WHERE Class = 'A1'");
    sql("UPDATE Classes SET Email = 'math@school.example' WHERE Class = 'M1'");
    enroll("S1", "A1");
    enroll("S1", "M2"); // no address: no notice
    enroll("S2", "A1");
    enroll("S3", "M1");
    cfg->Mail.NotifyOnDrop = true;
    cfg->Mail.DefaultFromEMailAddress = "office@school.example";
    QList<DropNotice> sent;
    EnrollmentHooks::get().SendDropNotice = [&](const DropNotice& n) { sent << n; };
    qvtest::RefuseRows(dm->DB, "refuse_s2", "BEFORE INSERT", "StudentClasses", "NEW.StudentID = 'S2'", "refused");

    // Seats for all three. With a single seat, taken by S1, the run would stop at S2 with a
    // capacity warning and never reach the refused insert or S3.
    sql("UPDATE Classes SET Capacity = 5 WHERE Class = 'One'");
    save({"S1", "S2", "S3"}, {"One"});
    EXPECT_EQ(prompter->texts().size(), 1); // S2's error
    ASSERT_EQ(sent.size(), 2);              // S2's drop was rolled back, so nobody hears of it
    EXPECT_EQ(sent[0].Recipient, "art@school.example");
    EXPECT_EQ(sent[0].FromAddress, "office@school.example");
    EXPECT_EQ(sent[0].Subject, "S1 has dropped A1.");
    EXPECT_EQ(sent[0].Body, "Just a reminder not that S1 has dropped A1.");
    EXPECT_EQ(sent[1].Subject, "S3 has dropped M1.");

    sent.clear();
    cfg->Mail.NotifyOnDrop = false;
    save({"S1"}, {});
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(SaveTest, EnrollInSchedule) {
    ordinaryUser(true);
    addWaiting("S1", "Art");
    EXPECT_TRUE(EnrollInSchedule(*dm, "M1\tA1", "S1"));
    EXPECT_EQ(rows("S1"), (QList<Enrollment>{{"A1", false, true}, {"M1", false, true}}));
    EXPECT_TRUE(waiting("S1").isEmpty());

    // A class the student already has fails the whole line, silently.
    enroll("S2", "A1");
    // M1 alone would be possible for S2, but A1 is already there, and the line is written as a
    // whole or not at all.
    EXPECT_FALSE(EnrollInSchedule(*dm, "M1\tA1", "S2"));
    EXPECT_EQ(rows("S2"), (QList<Enrollment>{{"A1", false, false}}));
    EXPECT_TRUE(prompter->boxes().isEmpty());
}

namespace {

// Boxes of several threads at once.
class SharedPrompter : public Prompter {
public:
    int ask(const QString&, const QString& text, MsgIcon, int) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts << text;
        return BtnOk;
    }
    QStringList texts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    // Both workstation threads may show a box at the same time, so m_texts is touched only under
    // this mutex; texts() returns a copy for the same reason.
    std::mutex m_mutex;
    QStringList m_texts;
};

} // namespace

// Two workstations (two connections, each on its own thread) save the last free seat of a class
// at the same moment: one gets it, the other is told, and the class is never over capacity.
TEST_F(SaveTest, TwoWorkstationsTakingTheLastSeatAtOnceEndWithOneEnrollment) {
    auto shared = std::make_shared<SharedPrompter>();
    const auto previous = installPrompter(shared);
    const QString folder = cfg->DataPath;
    std::latch start(2);
    // Each thread writes its own element, and the test reads them after both joins, so no lock is
    // needed.
    EnrollmentSaveResult results[2];
    // The workstations open and close one after the other (each stamps its user's login), and
    // save at the same moment.
    std::mutex turns;
    const auto workstation = [&](int i, const QString& student) {
        std::unique_ptr<TDM> other;
        {
            // The lock ends with this block. Held across the latch below, it would keep the other
            // thread from connecting, and both would wait forever.
            std::lock_guard<std::mutex> lock(turns);
            other = std::make_unique<TDM>();
            other->connectTo(folder);
        }
        start.arrive_and_wait();
        results[i] = SaveEnrollment(*other, {student}, {"One"});
        std::lock_guard<std::mutex> lock(turns);
        other.reset();
    };
    std::thread a(workstation, 0, QStringLiteral("S1")), b(workstation, 1, QStringLiteral("S2"));
    a.join();
    b.join();
    installPrompter(previous);

    EXPECT_EQ(dm->DB.scalar("SELECT count(*) FROM StudentClasses WHERE Class = 'One'").toInt(), 1);
    EXPECT_EQ(results[0].saved.size() + results[1].saved.size(), 1);
    const EnrollmentSaveResult& loser = results[0].saved.isEmpty() ? results[0] : results[1];
    // Timing decides how the loser hears of it: it finds the class full and is stopped, or its
    // write fails in the database. Both are accepted, with exactly one box either way.
    EXPECT_TRUE(loser.stopped || loser.failed.size() == 1);
    const QStringList boxes = shared->texts();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
    EXPECT_FALSE(boxes[0].isEmpty());
}
