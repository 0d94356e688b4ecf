/*
 * Builds generated schools on disk and checks them with SQL and with the clash and availability
 * rules from the core library. The content checks share one small school, made with seed 1 before
 * the first of them runs; each opens its own connection and only reads. The other tests that
 * generate data work in temporary folders of their own and cover repeatability by seed, refusal of
 * occupied folders, and runs cancelled or killed partway. Those interruptions are triggered from
 * inside the generator's progress callbacks, so they strike at a known step and do not depend on
 * timing.
 */
#include "core/common/progress.h"
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/schema.h"
#include "core/demo/demoschool.h"
#include "core/reports/starterreports.h"
#include "core/enrollment/availability.h"
#include "core/scheduling/clashrules.h"
#include "tempfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <map>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace qv;

namespace {

// Every row of every table, in a fixed order, folded into one hash.
QByteArray DumpHash(const QString& folder) {
    TDatabase db;
    db.setDirectory(folder);
    db.connect();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The schema's own order decides the sequence, so two databases feed the hash alike.
    for (const TableDef& t : DatabaseSchema()) {
        QSqlQuery q(db.sqlDatabase());
        // SQLite promises no row order without ORDER BY, and equal data could then hash
        // differently.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t.name)))
            << t.name.toStdString();
        // With the name in the hash, the same rows sitting in a different table give a different
        // result.
        hash.addData(t.name.toUtf8());
        // The 0x1f after each value keeps column borders visible: "ab","c" and "a","bc" would
        // otherwise add the same bytes. Null and empty text both turn into an empty string here,
        // so the hash does not tell them apart.
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                hash.addData((q.value(i).toString() + QLatin1Char('\x1f')).toUtf8());
    }
    return hash.result();
}

// Reads by position, so the query must select Class, Term, Room, Instructor, Days, StartTime,
// EndTime, StartDate and EndDate in that order, and must already stand on a row.
ClassSlot SlotOf(const QSqlQuery& q) {
    ClassSlot s;
    s.key = q.value(0).toString();
    s.term = q.value(1).toString();
    s.room = q.value(2).toString();
    s.instructor = q.value(3).toString();
    s.setDays(q.value(4).toString());
    // Null or differently formed text gives an invalid QTime instead of an error; the dates below
    // behave the same way.
    s.setTimes(QTime::fromString(q.value(5).toString(), QStringLiteral("hh:mm:ss")),
               QTime::fromString(q.value(6).toString(), QStringLiteral("hh:mm:ss")));
    s.setDates(QDate::fromString(q.value(7).toString(), Qt::ISODate),
               QDate::fromString(q.value(8).toString(), Qt::ISODate));
    return s;
}

// The small school, made once for the checks on its contents.
class SmallSchool : public ::testing::Test {
protected:
    // Static because it runs before any fixture object exists. The tests that follow see the same
    // files, so none of them may change the data.
    static void SetUpTestSuite() {
        s_folder = std::make_unique<qvtest::TempFolder>();
        // The generator's own row counts are kept, to be compared with what the tables really
        // hold.
        s_counts = GenerateDemoSchool(s_folder->path() + QStringLiteral("school"), DemoSize::Small, 1);
    }
    // Runs after the last fixture object, and the connection in it, is gone.
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override {
        db.setDirectory(folder());
        db.connect();
    }
    // Has to give the same path as the one built in SetUpTestSuite, or the tests would open a
    // folder that was never filled.
    static QString folder() { return s_folder->path() + QStringLiteral("school"); }

    // The column list must stay in step with SlotOf. Rows come in no promised order, so callers
    // look classes up by key or compare all pairs.
    std::vector<ClassSlot> classes() {
        std::vector<ClassSlot> out;
        QSqlQuery q(db.sqlDatabase());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT Class, Term, Room, Instructor, Days, StartTime, EndTime, "
                                          "StartDate, EndDate FROM Classes")));
        while (q.next())
            out.push_back(SlotOf(q));
        return out;
    }
    int count(const QString& sql) { return db.scalar(sql).toInt(); }

    TDatabase db;
    // Held by pointer so that the folder is made and released at suite setup and teardown, not at
    // program start and exit.
    static inline std::unique_ptr<qvtest::TempFolder> s_folder;
    static inline DemoSchoolCounts s_counts;
};

// Sizes are exact, not minimums: the tables named in the spec must hold precisely the number it
// gives.
TEST_F(SmallSchool, IsADataFolderWithEveryTableFilled) {
    EXPECT_TRUE(HasDataFiles(folder()));
    const DemoSizeSpec spec = DemoSizeSpecOf(DemoSize::Small);
    EXPECT_EQ(count("SELECT count(*) FROM Classes"), spec.classes);
    EXPECT_EQ(count("SELECT count(*) FROM Students"), spec.students);
    EXPECT_EQ(count("SELECT count(*) FROM Rooms"), spec.rooms);
    EXPECT_EQ(count("SELECT count(*) FROM Instructors"), spec.instructors);
    EXPECT_EQ(count("SELECT count(*) FROM Terms"), spec.terms);
    EXPECT_EQ(count("SELECT count(*) FROM StudentClasses"), spec.enrollments);
    // Walks the schema instead of a list of names, so a table added there is checked here without
    // an edit, and fails until the generator fills it.
    for (const TableDef& t : DatabaseSchema()) {
        const int n = count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t.name));
        EXPECT_EQ(n, s_counts.rows(t.name)) << t.name.toStdString();
        // These two may be empty, but their row count must still agree with the generator's.
        if (t.name != QLatin1String("Security") && t.name != QLatin1String("Users")) {
            EXPECT_GT(n, 0) << t.name.toStdString() << " is empty";
        }
    }
    // A filled table can still lack the interesting rows. With no PreReqs at all, for instance,
    // the prerequisite check in the enrollment test would pass without comparing anything.
    EXPECT_GT(count("SELECT count(*) FROM ClassTimes WHERE Break = 1"), 0);
    EXPECT_GT(count("SELECT count(*) FROM ClassTypes WHERE PreReqs IS NOT NULL"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ClassTypes WHERE Color IS NULL"), 0);
}

TEST_F(SmallSchool, NoRoomOrInstructorIsInTwoPlacesAtOnce) {
    const std::vector<ClassSlot> all = classes();
    int pairs = 0;
    // Starting j at i + 1 visits each pair once and never a class with itself: 4 classes give 6
    // pairs.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (all[i].room == all[j].room) {
                ++pairs;
                // Asked in both orders, so a clash rule that treats its two arguments differently
                // cannot hide a double booking.
                EXPECT_FALSE(RoomClashes(all[i], all[j]) || RoomClashes(all[j], all[i]))
                    << all[i].key.toStdString() << " / " << all[j].key.toStdString();
            }
            // Classes without an instructor have equal, empty names. Without the first test they
            // would count as one person teaching them all.
            if (!all[i].instructor.isEmpty() && all[i].instructor == all[j].instructor) {
                EXPECT_FALSE(ClassesClash(all[i], all[j]) || ClassesClash(all[j], all[i]))
                    << all[i].key.toStdString() << " / " << all[j].key.toStdString();
            }
        }
    EXPECT_GT(pairs, 0); // rooms are shared, so the test above had something to check
}

// The SQL checks count offending rows, so 0 is a pass. Prerequisites and time clashes need the
// comma lists and the clash rule, and are therefore checked in C++ afterwards.
TEST_F(SmallSchool, EnrollmentsKeepCapacityGradesPrerequisitesAndTimes) {
    // A full class is allowed: with Capacity 20, 20 enrollments pass and 21 put the class in the
    // count.
    EXPECT_EQ(count("SELECT count(*) FROM (SELECT C.Class FROM Classes C JOIN StudentClasses SC ON SC.Class "
                    "= C.Class "
                    "GROUP BY C.Class, C.Capacity HAVING count(*) > C.Capacity)"),
              0);
    // A class type with no Grade takes students of any grade. The inner joins drop enrollments
    // whose class or student is missing; the next query finds those.
    EXPECT_EQ(
        count("SELECT count(*) FROM StudentClasses SC JOIN Classes C ON C.Class = SC.Class "
              "JOIN ClassTypes T ON T.ClassType = C.ClassType JOIN Students S ON S.StudentID = SC.StudentID "
              "WHERE T.Grade IS NOT NULL AND T.Grade <> S.Grade"),
        0);
    // LEFT JOIN keeps an enrollment even when nothing matches, leaving nulls on that side for the
    // WHERE to find.
    EXPECT_EQ(count("SELECT count(*) FROM StudentClasses SC LEFT JOIN Classes C ON C.Class = SC.Class "
                    "LEFT JOIN Students S ON S.StudentID = SC.StudentID WHERE C.Class IS NULL OR S.StudentID "
                    "IS NULL"),
              0);
    // Every prerequisite of an enrolled class type is among the student's completed ones.
    std::map<QString, QStringList> preReqs;
    QSqlQuery t(db.sqlDatabase());
    // Stops the test on failure, since an empty map would let the prerequisite loop below pass
    // unexamined.
    ASSERT_TRUE(t.exec(QStringLiteral("SELECT ClassType, PreReqs FROM ClassTypes")));
    // "A,B" becomes two entries. A null PreReqs reads as empty text, and SkipEmptyParts turns that
    // into an empty list instead of one nameless prerequisite.
    while (t.next())
        preReqs[t.value(0).toString()] = t.value(1).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::map<QString, ClassSlot> byKey;
    for (const ClassSlot& c : classes())
        byKey[c.key] = c;
    std::map<QString, std::vector<QString>> enrolled;
    QSqlQuery q(db.sqlDatabase());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT SC.StudentID, SC.Class, C.ClassType FROM StudentClasses SC "
                                      "JOIN Classes C ON C.Class = SC.Class ORDER BY SC.StudentID")));
    while (q.next()) {
        const QString student = q.value(0).toString();
        // Exactly one record is expected, so a prerequisite stored twice for a student fails as
        // well as a missing one.
        for (const QString& p : preReqs[q.value(2).toString()])
            EXPECT_EQ(db.scalar("SELECT count(*) FROM StudentPreReqs WHERE StudentID = ? AND Class = ?",
                                {student, p})
                          .toInt(),
                      1)
                << student.toStdString() << " lacks " << p.toStdString();
        enrolled[student].push_back(q.value(1).toString());
    }
    // Compares each student's classes only with one another; two students may well sit in classes
    // that overlap.
    for (const auto& [student, list] : enrolled)
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j)
                EXPECT_FALSE(ClassesClash(byKey[list[i]], byKey[list[j]]))
                    << student.toStdString() << ": " << list[i].toStdString() << " / "
                    << list[j].toStdString();
}

TEST_F(SmallSchool, EveryInstructorRoomAndStudentHasAvailability) {
    // Once the table holds any row, an entity without rows of its own counts as unavailable.
    EXPECT_EQ(count("SELECT count(*) FROM Instructors WHERE InstructorID NOT IN "
                    "(SELECT EntityID FROM Availability WHERE EntityType = 0)"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM Rooms WHERE RoomID NOT IN (SELECT EntityID FROM Availability WHERE "
                    "EntityType = 1)"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM Students WHERE StudentID NOT IN "
                    "(SELECT EntityID FROM Availability WHERE EntityType = 2)"),
              0);
}

TEST_F(SmallSchool, ClassesRoomsInstructorsAndStudentsMeetWhenTheyAreAvailable) {
    const AvailabilityIndex avail = AvailabilityIndex::load(db);
    // An index without restrictions would accept every slot, and the checks below would prove
    // nothing.
    ASSERT_FALSE(avail.unrestricted());
    std::map<QString, ClassSlot> byKey;
    for (const ClassSlot& c : classes()) {
        byKey[c.key] = c;
        EXPECT_TRUE(avail.isAvailable(c.room, EntityRoom, c)) << c.key.toStdString();
        // An unassigned class has no instructor to look up, and an empty ID has no rows, which
        // would count as unavailable.
        if (!c.instructor.isEmpty()) {
            EXPECT_TRUE(avail.isAvailable(c.instructor, EntityInstructor, c)) << c.key.toStdString();
        }
    }
    QSqlQuery q(db.sqlDatabase());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT StudentID, Class FROM StudentClasses")));
    // Indexing byKey with an unknown class would yield a blank slot; the enrollment test is what
    // establishes that each enrolled class exists.
    while (q.next())
        EXPECT_TRUE(avail.isAvailable(q.value(0).toString(), EntityStudent, byKey[q.value(1).toString()]))
            << q.value(0).toString().toStdString() << " " << q.value(1).toString().toStdString();
}

// The third school, with seed 8, shows that the seed really reaches the data; without it a
// generator that ignored its seed would pass.
TEST(DemoSchool, SameSeedSameDataOtherSeedOtherData) {
    qvtest::TempFolder tmp;
    GenerateDemoSchool(tmp.file("a"), DemoSize::Small, 7);
    GenerateDemoSchool(tmp.file("b"), DemoSize::Small, 7);
    GenerateDemoSchool(tmp.file("c"), DemoSize::Small, 8);
    const QByteArray a = DumpHash(tmp.file("a"));
    EXPECT_EQ(a, DumpHash(tmp.file("b")));
    EXPECT_NE(a, DumpHash(tmp.file("c")));
}

TEST(DemoSchool, RefusesAFolderThatHoldsAnything) {
    qvtest::TempFolder tmp;
    // A folder with a file of the user's in it.
    QDir().mkpath(tmp.file("busy"));
    // Reopened after the refusals to read the same file back.
    QFile f(tmp.file("busy/notes.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    // A data folder already.
    CreateBlankDataFolder(tmp.file("data"));

    // Each case names part of its expected message, so a folder refused for the wrong reason fails
    // too.
    struct Case {
        QString folder;
        QString message;
    } cases[] = {{tmp.file("busy"), "is not empty"},
                 {tmp.file("data"), "already holds a data folder"},
                 {tmp.file("busy/notes.txt"), "is a file, not a folder"},
                 {QString(), "No folder was given"}};
    for (const Case& c : cases) {
        // Written out instead of using EXPECT_THROW because the message has to be read.
        // ADD_FAILURE is reached only when the generator returned normally.
        try {
            GenerateDemoSchool(c.folder, DemoSize::Small, 1);
            ADD_FAILURE() << "accepted " << c.folder.toStdString();
        } catch (const DemoError& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
    // A refusal must leave the user's file, its text and the folder listing exactly as they were.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    EXPECT_EQ(QDir(tmp.file("busy")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"notes.txt"});
    EXPECT_EQ(QDir(tmp.file("data")).count(), 3u); // ".", ".." and the database, as it was

    // An existing empty folder is fine.
    QDir().mkpath(tmp.file("empty"));
    GenerateDemoSchool(tmp.file("empty"), DemoSize::Small, 1);
    EXPECT_TRUE(HasDataFiles(tmp.file("empty")));
}

// Cancels once the first table is written.
class CancelWhileWriting : public Progress {
public:
    // The generator announces its writing phase with a text that begins with "Writing". If that
    // wording changes, the flag stays false, nothing is cancelled and the tests using this class
    // fail.
    void setText(const QString& text) override {
        Progress::setText(text);
        writing = text.startsWith("Writing");
    }
    // Progress reported before the writing phase is let through, so the cancel comes when there
    // are files to clean up.
    void setValue(int value) override {
        Progress::setValue(value);
        if (writing) cancel();
    }
    bool writing = false;
};

TEST(DemoSchool, CancelledWhileWritingLeavesNothingBehind) {
    qvtest::TempFolder tmp;
    CancelWhileWriting progress;
    // Neither "new" nor "new/school" exists yet, so the generator makes both levels and has to
    // remove both.
    EXPECT_THROW(GenerateDemoSchool(tmp.file("new/school"), DemoSize::Small, 1, &progress), DemoError);
    EXPECT_FALSE(QFileInfo::exists(tmp.file("new"))); // the folders it made are gone again

    QDir().mkpath(tmp.file("empty"));
    // A new object is needed, as the first one is already cancelled.
    CancelWhileWriting again;
    EXPECT_THROW(GenerateDemoSchool(tmp.file("empty"), DemoSize::Small, 1, &again), DemoError);
    // This folder was there before the run, so only its contents are checked. Hidden entries count
    // too, so a leftover dot file would be noticed.
    EXPECT_TRUE(QDir(tmp.file("empty")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

#ifdef Q_OS_UNIX
// Stops the process dead (as a kill or a power cut would) once a few tables are written.
class KillWhileWriting : public Progress {
public:
    void setText(const QString& text) override {
        Progress::setText(text);
        writing = text.startsWith("Writing");
    }
    void setValue(int value) override {
        Progress::setValue(value);
        // The count rises only in the writing phase, and the fourth report ends the process.
        // SIGKILL cannot be caught, so no destructor or catch block gets a chance to tidy up.
        if (writing && ++tables == 4) ::raise(SIGKILL);
    }
    bool writing = false;
    int tables = 0;
};

TEST(DemoSchool, KilledWhileWritingLeavesNoSchoolAndARerunBuildsIt) {
    qvtest::TempFolder tmp;
    const QString dir = tmp.file("school");
    QDir().mkpath(dir);
    // The kill must hit a child process, or it would take the test runner down with it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KillWhileWriting progress;
        // No exception may escape into the test framework's copy in the child. _exit then skips
        // destructors and exit handlers, which would act on the folder the parent still uses.
        try {
            GenerateDemoSchool(dir, DemoSize::Small, 1, &progress);
        } catch (...) {
        }
        ::_exit(3); // not reached when the kill came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit status 3 would mean that the generator finished or threw before its fourth report, so
    // the rest of the test would not be about a killed run.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    // Nothing that looks like a school, empty or not.
    EXPECT_FALSE(QFileInfo::exists(dir + "/Quorvin.db"));
    EXPECT_EQ(int(InspectDataFolder(dir).state), int(DataFolderCheck::State::NoDatabase));
    // A second run is not refused over what the killed one left, and cleans it away.
    GenerateDemoSchool(dir, DemoSize::Small, 1);
    EXPECT_TRUE(HasDataFiles(dir));
    // Hidden entries are listed as well, so any leftover of the killed run would show up beside
    // the two expected names.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"Quorvin.db", "Reports"}));
    // The wish list and the starter report templates.
    QStringList reports = StarterReportNames() << DemoWishListName;
    // Sorted to match the directory listing, which is asked for by name.
    reports.sort();
    EXPECT_EQ(QDir(dir + "/Reports").entryList(QDir::Files, QDir::Name), reports);
}
#endif

TEST(DemoSchool, SizeNames) {
    DemoSize s = DemoSize::Small;
    EXPECT_TRUE(ParseDemoSize("XLarge", &s));
    EXPECT_EQ(s, DemoSize::XLarge);
    // Surrounding spaces are ignored.
    EXPECT_TRUE(ParseDemoSize(" medium ", &s));
    EXPECT_EQ(s, DemoSize::Medium);
    // Covers empty text, an unknown word, a cut-off name and a name with something added: only a
    // whole name is accepted.
    for (const char* bad : {"", "huge", "smal", "large2"})
        EXPECT_FALSE(ParseDemoSize(bad, &s)) << bad;
    // Round trip: parsing a listed name and naming the result must give back the same text.
    for (const QString& name : DemoSizeNames()) {
        ASSERT_TRUE(ParseDemoSize(name, &s));
        EXPECT_EQ(DemoSizeName(s), name);
    }
}

} // namespace
