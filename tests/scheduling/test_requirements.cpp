// Building the timetable from requirements, on real data folders. Every expected placement
// below is worked out by hand from the search's rules: rooms in RoomID order within the room
// type, times from the window start jumping to the next class time at or after the end of a
// clash, and an entry taken back resuming after the room it last held.
#include "classdb.h"
#include "configscope.h"
#include "core/common/progress.h"
#include "core/scheduling/requirements.h"
#include "core/security/secure.h"
#include "scriptedprompter.h"
#include "testengine.h"

using namespace qv;
using qvtest::ClassDbTest;

namespace {

// An empty type is stored as NULL through text(), which makes a room without a type.
struct Room {
    const char* id;
    const char* type;
    int capacity;
};

// The defaults give a one-hour class in a one-hour Monday window, so a room offers it a single
// start time. Empty strings are stored as NULL: no days, no window, any room type or no
// instructor.
struct Req {
    const char* classType;
    int count;
    const char* days = "Mo";
    const char* start = "09:00:00";
    const char* end = "10:00:00";
    int minutes = 60;
    const char* roomType = "";
    const char* instructor = "";
};

const char* const kComplete = "Class requirements scheduling complete.";
// runConfirmed() ties its Yes to this exact text, so it has to match the question the run asks.
const char* const kConfirm = "Running this function will cause all classes to be reassigned. Continue?";

// Cancels once the given number of entries have been placed.
class CancelAt : public Progress {
public:
    explicit CancelAt(int value) : m_at(value) {}
    // The base class sees the value before the cancellation. Comparing with >= still cancels if
    // the reported values skip over m_at.
    void setValue(int value) override {
        Progress::setValue(value);
        if (value >= m_at) cancel();
    }

private:
    int m_at;
};

} // namespace

// Fills the tables behind dm directly, runs the scheduler with scripted answers and reads the
// stored classes back as text. Rooms, class times and requirements must be in place before
// runConfirmed(), and a test that runs more than once clears the prompts in between, because
// recorded boxes pile up.
class RequirementsTest : public ClassDbTest {
protected:
    // A null QVariant is bound as SQL NULL, which is how a requirement leaves a field open; an
    // empty string would be a value.
    static QVariant text(const char* s) { return *s ? QVariant(QString::fromUtf8(s)) : QVariant(); }

    void rooms(std::initializer_list<Room> list) {
        for (const Room& r : list)
            dm->DB.exec(
                "INSERT INTO Rooms (RoomID, Description, RoomType, Capacity) VALUES (?, 'room', ?, ?)",
                {r.id, text(r.type), r.capacity});
    }
    // One-hour class times from 09:00 to 12:00 for every day.
    void morningTimes() {
        // The end is the start plus 3600 seconds, so 11:00 gives 12:00 and the three times adjoin
        // without gaps.
        for (const char* t : {"09:00:00", "10:00:00", "11:00:00"})
            dm->DB.exec("INSERT INTO ClassTimes (StartTime, EndTime) VALUES (?, ?)",
                        {t, QTime::fromString(t, "hh:mm:ss").addSecs(3600).toString("hh:mm:ss")});
    }
    // Without addClassTypes the requirement names a class type that has no row of its own in
    // ClassTypes.
    void requirements(std::initializer_list<Req> list, bool addClassTypes = true) {
        for (const Req& r : list) {
            // Several requirements may share a class type, so its row is added only if it is not
            // there yet.
            if (addClassTypes)
                dm->DB.exec("INSERT INTO ClassTypes (ClassType) SELECT ? WHERE NOT EXISTS "
                            "(SELECT 1 FROM ClassTypes WHERE ClassType = ?)",
                            {r.classType, r.classType});
            dm->DB.exec("INSERT INTO Requirements (ClassType, NumberOfClasses, Days, StartTime, EndTime, "
                        "ClassDuration, RoomType, InstructorID) VALUES (?,?,?,?,?,?,?,?)",
                        {r.classType, r.count, text(r.days), text(r.start), text(r.end), r.minutes,
                         text(r.roomType), text(r.instructor)});
        }
    }
    // The classes as "key room start-end days [instructor]", in key order.
    QStringList classes() {
        // Sorting by key makes the result independent of the order of insertion. A class without a
        // room leaves two blanks after its key, as in "OLD  09:00-10:00 Fr".
        QStringList out;
        TQuery q(dm->DB);
        q.setSql("SELECT Class, ClassType, Room, StartTime, EndTime, Days, Instructor, Capacity FROM Classes "
                 "ORDER BY Class");
        q.open();
        // first() is false for an empty table, which gives an empty list.
        for (bool ok = q.first(); ok; ok = q.next()) {
            QString line =
                QStringLiteral("%1 %2 %3-%4 %5")
                    .arg(q.text("Class"), q.text("Room"), q.timeValue("StartTime").toString("hh:mm"),
                         q.timeValue("EndTime").toString("hh:mm"), q.text("Days"));
            if (!q.text("Instructor").isEmpty()) line += QLatin1Char(' ') + q.text("Instructor");
            out << line;
        }
        return out;
    }
    // A Friday class from before the run.
    void storeOld() {
        // Key and days are set here and the rest is left to ClassRow. The class is the witness of
        // the failure tests: a run that goes through removes it, so finding it unchanged shows
        // that nothing was written.
        qvtest::ClassRow r;
        r.key = "OLD";
        r.days = "Fr";
        store(r);
    }
    // The answer is queued before the call because the question is asked while the run is under
    // way. It also becomes the first recorded box, so messages from the run itself start at index
    // 1.
    RequirementsRun runConfirmed(Progress& progress) {
        (*prompts).answer(BtnYes, kConfirm);
        return AutoScheduleByRequirements(*dm, progress);
    }
    RequirementsRun runConfirmed() {
        NullProgress progress;
        return runConfirmed(progress);
    }

    qvtest::PrompterScope prompts;
};

TEST_F(RequirementsTest, PlacesEachCaseExactlyAsTheSearchDefines) {
    // In the first case ENG is placed before MATH although its row was added later, so ENGA takes
    // 09:00 in R1. MATHA and MATHB move on to 10:00 and 11:00, and MATHC, with R1 full, starts
    // again at 09:00 in R2. In the last case BIO first takes R1, the only room CHEM can use; CHEM
    // fails, BIO is taken back and goes on to R2, and CHEM then gets R1.
    const struct {
        const char* name;
        std::vector<Room> rooms;
        bool classTimes;
        std::vector<Req> reqs;
        QStringList expected;
    } cases[] = {
        {"letters run on across rows of one class type and restart for the next; clashes jump to the "
         "next class time, then to the next room",
         {{"R1", "", 30}, {"R2", "", 30}},
         true,
         {{"MATH", 2, "Mo", "", ""}, {"ENG", 1, "Mo", "", ""}, {"MATH", 1, "Mo", "", ""}},
         {"ENGA R1 09:00-10:00 Mo", "MATHA R1 10:00-11:00 Mo", "MATHB R1 11:00-12:00 Mo",
          "MATHC R2 09:00-10:00 Mo"}},
        {"a requirement without a window and no class times spans the whole day",
         {{"R1", "", 30}},
         false,
         {{"ART", 1, "Tu", "", "", 90}},
         {"ARTA R1 00:00-01:30 Tu"}},
        {"one instructor's two classes are placed at different times though rooms are free",
         {{"L1", "LAB", 20}, {"C1", "CL", 20}},
         true,
         {{"BIO", 1, "Mo,We", "09:00:00", "11:00:00", 60, "LAB", "T1"},
          {"CHEM", 1, "We", "09:00:00", "11:00:00", 60, "CL", "T1"}},
         {"BIOA L1 09:00-10:00 Mo,We T1", "CHEMA C1 10:00-11:00 We T1"}},
        {"a class without days meets on every day: it moves after a Monday class in its room",
         {{"C1", "CL", 20}},
         true,
         {{"GEO", 1, "Mo", "09:00:00", "11:00:00", 60, "CL"},
          {"HIST", 1, "", "09:00:00", "11:00:00", 60, "CL"}},
         {"GEOA C1 09:00-10:00 Mo", "HISTA C1 10:00-11:00 Su,Mo,Tu,We,Th,Fr,Sa"}},
        {"classes on different days share a room and a time",
         {{"R1", "", 20}},
         true,
         {{"FR", 1, "Mo"}, {"GER", 1, "Tu"}},
         {"FRA R1 09:00-10:00 Mo", "GERA R1 09:00-10:00 Tu"}},
        {"the search backs up: the previous class moves to its next room to free the only room of a "
         "room type",
         {{"R1", "CL", 20}, {"R2", "LAB", 20}, {"R3", "ZZ", 20}},
         true,
         {{"ART", 1, "Mo", "09:00:00", "10:00:00", 60, "ZZ"},
          {"BIO", 1, "Mo"},
          {"CHEM", 1, "Mo", "09:00:00", "10:00:00", 60, "CL"}},
         {"ARTA R3 09:00-10:00 Mo", "BIOA R2 09:00-10:00 Mo", "CHEMA R1 09:00-10:00 Mo"}},
    };
    // The cases share one database, so each begins by emptying the tables it depends on; a class
    // or room left behind would shift the placements.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"Classes", "Rooms", "ClassTimes", "Requirements", "ClassTypes"})
            dm->DB.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        for (const Room& r : c.rooms)
            rooms({r});
        if (c.classTimes) morningTimes();
        // Rows go in one by one, in the listed order, so that a class type can be split by another
        // one, as MATH is by ENG.
        for (const Req& r : c.reqs)
            requirements({r});
        const RequirementsRun run = runConfirmed();
        EXPECT_EQ(run.status, RequirementsRun::Done) << run.message.toStdString();
        EXPECT_EQ(classes(), c.expected);
        (*prompts).clear();
    }
}

TEST_F(RequirementsTest, AnEntryTakenBackResumesAfterTheRoomItLastHeld) {
    // Solvable (ART R3, BIO R1, CHEM R2), but BIO, once taken back from R2, never returns to R1:
    // the search ends naming CHEMA, the furthest entry, and nothing changes.
    storeOld();
    // ART accepts any room and so takes R1 first, leaving R2 to BIO and nothing to CHEM. R3 cannot
    // help CHEM, being of another type. When ART later moves on to R2 and R3, BIO has already
    // passed both of its rooms.
    rooms({{"R1", "LAB", 20}, {"R2", "LAB", 20}, {"R3", "CL", 20}});
    morningTimes();
    requirements({{"ART", 1},
                  {"BIO", 1, "Mo", "09:00:00", "10:00:00", 60, "LAB"},
                  {"CHEM", 1, "Mo", "09:00:00", "10:00:00", 60, "LAB"}});
    const RequirementsRun run = runConfirmed();
    EXPECT_EQ(run.status, RequirementsRun::Failed);
    EXPECT_EQ(run.message, "No rooms available for CHEMA.");
    // last() needs a list that is not empty, so this check has to end the test early.
    ASSERT_FALSE((*prompts).boxes().isEmpty());
    EXPECT_TRUE((*prompts).boxes().last().text.startsWith("No rooms available for CHEMA."));
    // The explanation names the entry and what fills each of its rooms.
    EXPECT_TRUE(
        run.explanation.contains("CHEMA could not be placed: 60 minutes between 09:00 and 10:00 on Mo, "
                                 "room type LAB."))
        << run.explanation.toStdString();
    // The explanation shows the placements at the furthest point reached, ART in R1 and BIO in R2,
    // not those at the end of the search.
    EXPECT_TRUE(run.explanation.contains("Room R1: taken by ARTA 09:00-10:00"))
        << run.explanation.toStdString();
    EXPECT_TRUE(run.explanation.contains("Room R2: taken by BIOA 09:00-10:00"))
        << run.explanation.toStdString();
    EXPECT_EQ(classes(), QStringList{"OLD  09:00-10:00 Fr"});
}

TEST_F(RequirementsTest, FailuresAndRefusalsLeaveTheClassesAsTheyWere) {
    storeOld();
    rooms({{"R1", "", 20}});
    morningTimes();

    // Start equal to end: a warning for each class of the row, then no room for the entry.
    requirements({{"PE", 2, "Mo", "10:00:00", "10:00:00"}});
    RequirementsRun run = runConfirmed();
    EXPECT_EQ(run.status, RequirementsRun::Failed);
    const QString startEqualsEnd = "Error: start time cannot equal end time. Please ensure your requirements "
                                   "each specify a valid class start and end time.";
    // Index 0 is the confirmation; the two warnings after it come from the one row with a count of
    // 2.
    EXPECT_EQ((*prompts).texts().mid(1, 2), QStringList({startEqualsEnd, startEqualsEnd}));
    EXPECT_EQ(run.message, "No rooms available for PEA.");
    EXPECT_EQ(classes(), QStringList{"OLD  09:00-10:00 Fr"});

    // One instructor, two classes in a one-hour window: the second never fits.
    dm->DB.exec("DELETE FROM Requirements");
    // T1 cannot teach two classes at once, and a one-hour class in a one-hour window has no second
    // start. Rooms, class times and OLD carry over from the run before, as only the requirements
    // were replaced.
    requirements({{"YOGA", 2, "Mo", "09:00:00", "10:00:00", 60, "", "T1"}});
    (*prompts).clear();
    run = runConfirmed();
    EXPECT_EQ(run.message, "No rooms available for YOGAB.");
    EXPECT_TRUE(run.explanation.contains("Instructor T1 teaches YOGAA 09:00-10:00"))
        << run.explanation.toStdString();
    EXPECT_EQ(classes(), QStringList{"OLD  09:00-10:00 Fr"});

    // Answering No changes nothing and says nothing more.
    (*prompts).clear();
    (*prompts).answer(BtnNo, kConfirm);
    NullProgress progress;
    EXPECT_EQ(AutoScheduleByRequirements(*dm, progress).status, RequirementsRun::Declined);
    // The single box is the question itself.
    EXPECT_EQ((*prompts).boxes().size(), 1);

    // A duration of a whole day cannot be a time of day: the run stops before the search.
    dm->DB.exec("DELETE FROM Requirements");
    // 1440 minutes are 24 hours, one step beyond what a QTime can express.
    requirements({{"LONG", 1, "Mo", "", "", 1440}});
    (*prompts).clear();
    run = runConfirmed();
    EXPECT_EQ(run.status, RequirementsRun::Failed);
    EXPECT_EQ((*prompts).boxes().last().icon, MsgIcon::Error);
    EXPECT_EQ(classes(), QStringList{"OLD  09:00-10:00 Fr"});
}

TEST_F(RequirementsTest, OnlyAdministratorsMayRunItUnderSecurity) {
    qvtest::ConfigScope scope;
    // A TSecure is created only if the configuration has none; the fields below then describe a
    // logged-in user, S1, who is not an administrator.
    if (!scope->Secure) scope->Secure = std::make_shared<TSecure>();
    scope->Secure->Enabled = true;
    scope->Secure->LoginID = "S1";
    scope->IsAdministrator = false;
    storeOld();
    requirements({{"ART", 1}});
    NullProgress progress;
    // No answer is queued, because the refusal has to come before the confirmation. The single
    // text checked below shows that the question was never asked.
    EXPECT_EQ(AutoScheduleByRequirements(*dm, progress).status, RequirementsRun::Refused);
    EXPECT_EQ((*prompts).texts(), QStringList{"Only Administrators may use requirements-based scheduling."});
    EXPECT_EQ(classes(), QStringList{"OLD  09:00-10:00 Fr"});
}

TEST_F(RequirementsTest, WithoutRequirementsEveryClassGoesAndTheRunCompletes) {
    storeOld();
    enroll("S1", "OLD");
    const RequirementsRun run = runConfirmed();
    // An empty list of requirements is a complete run and not a failure: the old classes are
    // removed and no new ones follow.
    EXPECT_EQ(run.status, RequirementsRun::Done);
    EXPECT_EQ((*prompts).texts().last(), kComplete);
    EXPECT_EQ((*prompts).boxes().last().icon, MsgIcon::Warning);
    EXPECT_TRUE(classes().isEmpty());
    // One statement empties the table: enrollment rows naming old classes stay.
    EXPECT_EQ(dm->DB.scalar("SELECT COUNT(*) FROM StudentClasses").toInt(), 1);
}

TEST_F(RequirementsTest, ClassTypesWithoutARowAreSkippedAndNewClassesTakeTheRoomCapacity) {
    rooms({{"R1", "", 25}});
    morningTimes();
    // GHOST asks for the same room type, day and hour as REAL and sorts before it. Had it been
    // placed, it would have held R1 on Monday at 09:00 and left REAL no room, so the result also
    // shows that a skipped row takes up no space.
    requirements({{"GHOST", 1}}, false);
    requirements({{"REAL", 1, "Mo,Tu"}});
    runConfirmed();
    EXPECT_EQ(classes(), QStringList{"REALA R1 09:00-10:00 Mo,Tu"});
    TQuery q(dm->DB);
    q.setSql("SELECT ClassType, Capacity, Term, StartDate FROM Classes");
    q.open();
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text("ClassType"), "REAL");
    // The requirement carries no capacity; 25 is that of R1. Term and start date have no source
    // either and stay NULL, not empty text.
    EXPECT_EQ(q.intValue("Capacity"), 25);
    EXPECT_TRUE(q.isNull("Term"));
    EXPECT_TRUE(q.isNull("StartDate"));
}

TEST_F(RequirementsTest, LongClassTypesCollideAndTheWriteIsRolledBack) {
    storeOld();
    rooms({{"R1", "", 20}});
    morningTimes();
    // The class type has 15 letters and the key has no space for the letter that tells its classes
    // apart, so both classes get the same key. The search itself succeeds, with two free hours in
    // R1, and the collision shows up only on writing.
    requirements({{"ABCDEFGHIJKLMNO", 2, "Mo", "", ""}});
    const RequirementsRun run = runConfirmed();
    EXPECT_EQ(run.status, RequirementsRun::Duplicates);
    const QStringList texts = (*prompts).texts();
    // The boxes are the confirmation, the database's own message and the advice; indexing below
    // relies on all three.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_NE(texts[1], kComplete); // the key violation's own message
    EXPECT_EQ(texts[2],
              "Error: ABCDEFGHIJKLMNO already exists in table Classes. Please use shorter ClassTypes.");
    // OLD is back although the new classes were to replace it: the removal is undone together with
    // the inserts.
    EXPECT_EQ(classes(), QStringList{"OLD  09:00-10:00 Fr"});
}

TEST_F(RequirementsTest, AFailureWhileWritingRollsEverythingBack) {
    storeOld();
    rooms({{"R1", "", 20}});
    morningTimes();
    // Three classes fit R1 at 09:00, 10:00 and 11:00, so the search succeeds and the refused row
    // is the only cause of failure. MATHA and MATHB come before it and have to be undone as well.
    requirements({{"MATH", 3, "Mo", "", ""}});
    // The third insert fails inside the write's transaction.
    qvtest::RefuseRows(dm->DB, "refuse", "BEFORE INSERT", "Classes", "NEW.Class = 'MATHC'", "disk refused the row");
    const RequirementsRun run = runConfirmed();
    EXPECT_EQ(run.status, RequirementsRun::RolledBack);
    EXPECT_TRUE((*prompts).texts().last().contains("disk refused the row")) << run.message.toStdString();
    EXPECT_FALSE((*prompts).saw(kComplete));
    EXPECT_EQ(classes(), QStringList{"OLD  09:00-10:00 Fr"});
}

TEST_F(RequirementsTest, EscDuringPlacementLeavesTheClassesUnchanged) {
    storeOld();
    rooms({{"R1", "", 20}});
    morningTimes();
    requirements({{"MATH", 3, "Mo", "", ""}});
    // One of three entries is placed when the cancellation comes, so the search is stopped part
    // way.
    CancelAt progress(1);
    const RequirementsRun run = runConfirmed(progress);
    EXPECT_EQ(run.status, RequirementsRun::Cancelled);
    EXPECT_EQ((*prompts).boxes().size(), 1); // only the confirmation
    EXPECT_EQ(classes(), QStringList{"OLD  09:00-10:00 Fr"});
}

TEST_F(RequirementsTest, ASearchLimitStopsWithoutChangingAnything) {
    storeOld();
    rooms({{"R1", "", 20}});
    morningTimes();
    requirements({{"MATH", 3, "Mo", "", ""}});
    (*prompts).answer(BtnYes, kConfirm);
    NullProgress progress;
    SearchLimits limits;
    // Without a limit the three classes would fit the three free hours. Two passes are too few for
    // them, so the stop is due to the limit and not to a lack of rooms.
    limits.maxPasses = 2;
    const RequirementsRun run = AutoScheduleByRequirements(*dm, progress, limits);
    EXPECT_EQ(run.status, RequirementsRun::LimitReached);
    EXPECT_TRUE((*prompts).texts().last().contains("no class was changed"));
    EXPECT_EQ(classes(), QStringList{"OLD  09:00-10:00 Fr"});
}
