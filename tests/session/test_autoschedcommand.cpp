// "quorvin auto-schedule", "quorvin assign" and "quorvin bulk-schedule" on real data folders: exit codes,
// --yes, and the failure explanation on stderr.
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/session/autoschedcommand.h"
#include "tempfolder.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Fixture with one room, two adjacent one-hour class times, a requirement for two Monday MATH
// classes under instructor T1, and one existing class, OLD. The two required classes exactly fill
// the two class times, so raising the requirement to three makes it impossible to meet.
class AutoScheduleCommand : public ::testing::Test {
protected:
    void SetUp() override {
        CreateBlankDataFolder(folder.path());
        db.setDirectory(folder.path());
        db.connect();
        db.exec("INSERT INTO Rooms (RoomID, Description, Capacity) VALUES ('B12', 'x', 25)");
        // The same start time is bound to both placeholders and SQLite works out the end, so
        // 09:00:00 gives a class time ending at 10:00:00.
        for (const char* t : {"09:00:00", "10:00:00"})
            db.exec("INSERT INTO ClassTimes (StartTime, EndTime) VALUES (?, time(?, '+1 hour'))", {t, t});
        db.exec("INSERT INTO ClassTypes (ClassType) VALUES ('MATH')");
        db.exec("INSERT INTO Requirements (ClassType, NumberOfClasses, Days, ClassDuration, InstructorID) "
                "VALUES ('MATH', 2, 'Mo', 60, 'T1')");
        // OLD is stored without a room, so classes() shows it as "OLD:". The tests use that text
        // to tell that nothing was replaced and no room was given.
        db.exec("INSERT INTO Classes (Class, Days, StartTime, EndTime, Capacity, Required) "
                "VALUES ('OLD', 'Tu', '09:00:00', '10:00:00', 20, 1)");
    }

    // Takes the command as a function pointer, so the three commands share one way of being
    // called. The streams may hold text back until they are destroyed on return, so out and err
    // are complete only once run has come back.
    int run(int (*command)(const QStringList&, QTextStream&, QTextStream&, bool), const QStringList& args) {
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        return command(args, o, e, false);
    }
    QString classes() {
        // Gives "Class:Room" pairs in order of class name. A missing room has to become an empty
        // string, since joining text with NULL gives NULL in SQL and group_concat would then leave
        // the class out.
        return db
            .scalar("SELECT group_concat(Class || ':' || COALESCE(Room, ''), ' ') FROM "
                    "(SELECT * FROM Classes ORDER BY Class)")
            .toString();
    }

    qvtest::TempFolder folder;
    TDatabase db{QStringLiteral("commandtest")};
    QString out, err;
};

TEST_F(AutoScheduleCommand, ArgumentsAndYes) {
    const QString dir = folder.path();
    // Code 2 stands for arguments that cannot be accepted, code 1 for a well-formed command that
    // could not go ahead or lacked --yes. The last case is complete except for --yes, so it must
    // say what would be replaced and still leave OLD alone.
    const struct {
        QStringList args;
        int code;
        const char* errPart;
    } cases[] = {
        {{}, 2, "--data-folder is required"},
        {{"--data-folder"}, 2, "--data-folder needs a value"},
        {{"--data-folder", dir, "--data-folder", dir}, 2, "given twice"},
        {{"--data-folder", dir, "--frobnicate"}, 2, "unknown option --frobnicate"},
        {{"--data-folder", dir, "extra"}, 2, "unexpected argument extra"},
        {{"--data-folder", dir, "--max-seconds", "0"}, 2, "--max-seconds needs a whole number above 0"},
        {{"--data-folder", folder.file("nowhere")}, 1, "is not a data folder"},
        {{"--data-folder", dir}, 1, "would replace all 1 classes with 2 classes built from the requirements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(run(&RunAutoScheduleCommand, c.args), c.code);
        EXPECT_TRUE(err.contains(c.errPart)) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << "one line on stderr";
        EXPECT_EQ(classes(), "OLD:");
    }
}

TEST_F(AutoScheduleCommand, BuildsTheClassesWithYesAndExplainsAFailure) {
    EXPECT_EQ(run(&RunAutoScheduleCommand, {"--data-folder", folder.path(), "--yes"}), 0)
        << err.toStdString();
    // OLD is gone, because building replaces the whole set of classes. The new names are the class
    // type followed by a letter.
    EXPECT_EQ(classes(), "MATHA:B12 MATHB:B12");
    // The program's messages are diagnostics (stderr); the summary is the output.
    EXPECT_TRUE(err.contains("Class requirements scheduling complete.")) << err.toStdString();
    EXPECT_TRUE(out.contains("2 classes written"));

    // A third class for the one instructor cannot fit in the two class times.
    db.exec("UPDATE Requirements SET NumberOfClasses = 3");
    // T1 is already taken from 09:00 to 11:00 by MATHA and MATHB, so MATHC has nowhere to go, and
    // the explanation must name those two classes.
    EXPECT_EQ(run(&RunAutoScheduleCommand, {"--data-folder", folder.path(), "--yes"}), 1);
    EXPECT_TRUE(err.contains("No rooms available for MATHC.")) << err.toStdString();
    EXPECT_TRUE(err.contains("Instructor T1 teaches MATHA 09:00-10:00, MATHB 10:00-11:00"))
        << err.toStdString();
    // The failed run also had --yes, yet the classes of the earlier run are still there: a
    // schedule that cannot be completed replaces nothing.
    EXPECT_EQ(classes(), "MATHA:B12 MATHB:B12");
}

TEST_F(AutoScheduleCommand, AssignNamesWhatToGiveOut) {
    const QString dir = folder.path();
    EXPECT_EQ(run(&RunAssignCommand, {"--data-folder", dir}), 2);
    EXPECT_TRUE(err.contains("name one of rooms, instructors or groups"));
    // An unknown name is an argument error even with --yes. The next call has a valid name but no
    // --yes, which gives 1 instead of 2.
    EXPECT_EQ(run(&RunAssignCommand, {"--data-folder", dir, "desks", "--yes"}), 2);
    EXPECT_EQ(run(&RunAssignCommand, {"--data-folder", dir, "rooms"}), 1);
    EXPECT_TRUE(err.contains("would give all 1 classes new rooms; nothing changed")) << err.toStdString();
    EXPECT_EQ(classes(), "OLD:");
    EXPECT_EQ(run(&RunAssignCommand, {"--data-folder", dir, "rooms", "--yes"}), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("1 classes given rooms")) << out.toStdString();
    EXPECT_EQ(classes(), "OLD:B12");
}

TEST_F(AutoScheduleCommand, BulkScheduleExitCodesAndYes) {
    db.exec("INSERT INTO Students (StudentID) VALUES ('S1'), ('S2')");
    // M1 is the one class with type MATH, so a list line asking for MATH can only lead to it.
    db.exec("INSERT INTO Classes (Class, ClassType, Days, StartTime, EndTime, Capacity) "
            "VALUES ('M1', 'MATH', 'Mo', '09:00:00', '10:00:00', 20)");
    const QString dir = folder.path();
    // Writes the bytes as they are and returns the path. The file is flushed and closed when f
    // goes out of scope, so the command finds it complete.
    const auto list = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return folder.file(name);
    };
    // Three kinds of line: a plain one, one with a quoted ID that must be read as S2, and one for
    // a student who is not in the database.
    const QString good = list("good.csv", "S1,MATH\n\"S2\",MATH\nGhost,MATH\n");
    // The binary list is given an explicit length of 7, which keeps the zero byte and the letters
    // after it; without a length the array would stop at "S1".
    const struct {
        QStringList args;
        int code;
        const char* errPart;
        const char* outPart;
    } cases[] = {
        {{"--data-folder", dir}, 2, "--file is required", ""},
        {{"--data-folder", dir, "--file"}, 2, "--file needs a value", ""},
        {{"--data-folder", dir, "--file", good, "--max-steps", "3"}, 2, "unknown option --max-steps", ""},
        {{"--data-folder", dir, "--file", good, "--override-prerequisites=yes"}, 2, "takes no value", ""},
        {{"--data-folder", dir, "--file", folder.file("none.csv")}, 1, "cannot read", ""},
        {{"--data-folder", dir, "--file", list("bin.csv", QByteArray("S1\0MATH", 7)), "--yes"},
         1,
         "is not a text file",
         ""},
        {{"--data-folder", dir, "--file", list("dup.csv", "S1,MATH\nS1,ART\n"), "--yes"},
         1,
         "duplicated in this list: S1",
         ""},
        {{"--data-folder", dir, "--file", list("blank.csv", "\n\n"), "--yes"}, 1, "contains no classes", ""},
        {{"--data-folder", folder.file("nowhere"), "--file", good}, 1, "is not a data folder", ""},
        {{"--data-folder", dir, "--file", good},
         1,
         "nothing changed (add --yes",
         "Students that would be enrolled: 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(run(&RunBulkScheduleCommand, c.args), c.code);
        EXPECT_TRUE(err.contains(c.errPart)) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << "one line on stderr";
        EXPECT_TRUE(out.contains(c.outPart)) << out.toStdString();
        // No case may enroll anyone, not even the last one, whose list is good for two students
        // but comes without --yes.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM StudentClasses").toInt(), 0);
    }

    // A refused line does not fail the command: Ghost is reported with its line number while S1
    // and S2 are enrolled, and the exit code is 0.
    EXPECT_EQ(run(&RunBulkScheduleCommand, {"--data-folder", dir, "--file", good, "--yes"}), 0)
        << err.toStdString();
    EXPECT_TRUE(out.contains("Students enrolled: 2\n  line 1: S1: M1\n  line 2: S2: M1"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("Lines refused: 1\n  line 3: unknown student \"Ghost\"")) << out.toStdString();
    EXPECT_EQ(db.scalar("SELECT group_concat(StudentID, ' ') FROM StudentClasses").toString(), "S1 S2");
}

} // namespace
