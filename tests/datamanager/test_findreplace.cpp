// Find and Replace over one field of a table, and the SQL files' refusals and statement.
#include "core/datamanager/findreplace.h"
#include "core/datamanager/sqlfiles.h"
#include "core/datastore/engineerror.h"
#include "dsfixture.h"
#include "scriptedprompter.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Works on four rooms whose texts differ in case and place: "lab" is in the Description of R1 and
// R3, but in the RoomType of R4, so a search that looked in the wrong field would stop on the
// wrong row.
class FindReplace : public qvtest::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        dm->DB.exec("INSERT INTO Rooms (RoomID, Description, RoomType, Capacity) VALUES "
                    "('R1', 'LAB one', 'A', 10), ('R2', 'Hall', 'B', 20), ('R3', 'lab two', NULL, 30), "
                    "('R4', 'Gym', 'lab', 40)");
        dm->OpenTable(dm->tblRooms);
        // Searches and single replacements start from the current row, so each test begins on R1.
        dm->tblRooms.first();
    }
    QString current() { return dm->tblRooms.text("RoomID"); }
    QStringList descriptions() {
        QStringList out;
        // COALESCE makes a NULL description visible as "<null>" instead of an empty text.
        for (const QVariant& v : dm->DB.column("SELECT COALESCE(Description, '<null>') FROM Rooms ORDER BY RoomID"))
            out << v.toString();
        return out;
    }
};

} // namespace

TEST_F(FindReplace, FindStepsOnAndComesBackWithoutAHit) {
    TTable& t = dm->tblRooms;
    // The first flag asks for matching case, the second for searching forward.
    const FindOptions anyCase{false, true};
    // The first press starts on the current row itself; later presses step first.
    EXPECT_TRUE(FindInTable(t, "Description", "lab", anyCase, false));
    EXPECT_EQ(current(), "R1");
    EXPECT_TRUE(FindInTable(t, "Description", "lab", anyCase, true));
    EXPECT_EQ(current(), "R3");
    // Only R4 lies ahead, and its Description is "Gym". The search does not start over at R1,
    // which would match.
    EXPECT_FALSE(FindInTable(t, "Description", "lab", anyCase, true));
    EXPECT_EQ(current(), "R3"); // back where the search started

    t.first();
    // With matching case, "LAB one" in R1 no longer counts, so the same search now goes on to R3.
    EXPECT_TRUE(FindInTable(t, "Description", "lab", {true, true}, false));
    EXPECT_EQ(current(), "R3");
    t.last();
    // Backward from R4: the first step leads to R3, whose "lab two" matches because case is
    // ignored.
    EXPECT_TRUE(FindInTable(t, "Description", "LAB", {false, false}, true));
    EXPECT_EQ(current(), "R3");
    // Numbers are searched as text. Starting on R3 itself, 30 has no 4 in it, so the hit is the 40
    // of R4.
    EXPECT_TRUE(FindInTable(t, "Capacity", "4", anyCase, false));
    EXPECT_EQ(current(), "R4");
    // A wrong field name is an error, not just a search without a hit.
    EXPECT_THROW(FindInTable(t, "NoSuchField", "x", anyCase, false), EngineError);
}

TEST_F(FindReplace, ReplaceEditsTheNextHitOnly) {
    TTable& t = dm->tblRooms;
    EXPECT_TRUE(ReplaceInTable(t, "Description", "lab", "Studio"));
    EXPECT_EQ(descriptions(), (QStringList{"Studio one", "Hall", "lab two", "Gym"}));
    // R1 now reads "Studio one" and no longer matches, so the same call moves on to R3.
    EXPECT_TRUE(ReplaceInTable(t, "Description", "lab", "Studio"));
    EXPECT_EQ(current(), "R3");
    EXPECT_FALSE(ReplaceInTable(t, "Description", "lab", "Studio"));
    EXPECT_EQ(current(), "R3");

    // A result that does not fit is refused and the row stays as it was.
    t.first();
    // "Studio " and 40 letters make 47 characters, more than the field takes.
    EXPECT_THROW(ReplaceInTable(t, "Description", "one", QString(40, 'x')), EngineError);
    // The failed edit must be given up, or the table would stay in edit state with the refused
    // text in it.
    EXPECT_EQ(t.state(), TTable::State::Browse);
    EXPECT_EQ(descriptions().first(), "Studio one");
}

TEST_F(FindReplace, ReplaceAllIsOneStatementWithBoundTexts) {
    TTable& t = dm->tblRooms;
    // The two rows with an o in the Description are R1 and R3; the result is the number of rows
    // changed.
    EXPECT_EQ(ReplaceAllInTable(t, "Description", "o", "0"), 2);
    EXPECT_EQ(descriptions(), (QStringList{"LAB 0ne", "Hall", "lab tw0", "Gym"}));
    // A value emptied by the replacement is stored as NULL, as every empty text; a required
    // field cannot be emptied.
    EXPECT_EQ(ReplaceAllInTable(t, "RoomType", "lab", ""), 1);
    // R4 has just been emptied, and R3 had no type from the start.
    EXPECT_EQ(dm->DB.scalar("SELECT count(*) FROM Rooms WHERE RoomType IS NULL").toInt(), 2);
    EXPECT_THROW(ReplaceAllInTable(t, "Description", "Hall", ""), EngineError);
    // Texts are values, never SQL.
    EXPECT_EQ(ReplaceAllInTable(t, "Description", "'; DROP TABLE Rooms; --", "x"), 0);
    EXPECT_EQ(descriptions().size(), 4);

    const QStringList before = descriptions();
    EXPECT_THROW(ReplaceAllInTable(t, "Capacity", "1", "2"), EngineError);            // not a text field
    EXPECT_THROW(ReplaceAllInTable(t, "Description", "0", QString(40, 'x')), EngineError); // too long
    EXPECT_EQ(descriptions(), before);
    // A refused replacement must leave the table open for the user to go on.
    EXPECT_TRUE(t.active());
}

// Keys renamed by Replace All are renamed in the rows that refer to them when the user says Yes,
// in one transaction; No renames the keys alone, as for one row; a clash rolls back everything.
TEST_F(FindReplace, ReplaceAllOnAKeyRenamesItsLinkedRowsWhenAsked) {
    qvtest::PrompterScope prompter;
    for (const char* key : {"ALG-F25", "BIO-F25", "ART-S26"})
        dm->DB.exec("INSERT INTO Classes (Class, Capacity, StartTime, EndTime, Days) "
                    "VALUES (?, 10, '09:00:00', '10:00:00', 'Mo')",
                    {QString::fromLatin1(key)});
    // Two students are enrolled in ALG-F25, and OTHER-F25 names a class that does not exist, to
    // show that linked rows follow a renamed key and are not searched for the text themselves.
    dm->DB.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'ALG-F25'), ('S2', 'ALG-F25'), "
                "('S1', 'ART-S26'), ('S3', 'OTHER-F25')");
    dm->DB.exec("INSERT INTO GradeBook (StudentID, ClassID, GradeDate, LetterGrade) VALUES ('S1', 'BIO-F25', '2025-10-01', 'A')");
    dm->OpenTable(dm->tblClasses);
    const auto column = [this](const char* sql) {
        QStringList out;
        for (const QVariant& v : dm->DB.column(sql))
            out << v.toString();
        return out;
    };

    // The answer is set before the call, because the question comes up while the replacement is
    // running.
    prompter->answer(BtnYes, "change this class in all linked tables");
    // Counts the renamed classes only, ALG and BIO, although three linked rows change as well.
    EXPECT_EQ(ReplaceAllInTable(dm->tblClasses, "Class", "F25", "F26"), 2);
    EXPECT_EQ(column("SELECT Class FROM Classes ORDER BY Class"), (QStringList{"ALG-F26", "ART-S26", "BIO-F26"}));
    EXPECT_EQ(column("SELECT Class FROM StudentClasses ORDER BY StudentID, Class"),
              (QStringList{"ALG-F26", "ART-S26", "ALG-F26", "OTHER-F25"}))
        << "a row naming no class of the table is left alone";
    EXPECT_EQ(column("SELECT ClassID FROM GradeBook"), QStringList{"BIO-F26"});

    prompter->answer(BtnNo);
    // After No, ART-S26 becomes MUS-S26 in Classes, while the enrollment of S1 keeps the old name.
    EXPECT_EQ(ReplaceAllInTable(dm->tblClasses, "Class", "ART", "MUS"), 1);
    EXPECT_EQ(column("SELECT Class FROM StudentClasses WHERE StudentID = 'S1' ORDER BY Class"),
              (QStringList{"ALG-F26", "ART-S26"}));
    EXPECT_EQ(prompter->boxes().size(), 2);

    // Nothing refers to the renamed keys: no question.
    EXPECT_EQ(ReplaceAllInTable(dm->tblClasses, "Class", "MUS", "DRAMA"), 1);
    EXPECT_EQ(prompter->boxes().size(), 2);

    // A renamed key that lands on another's enrollment of the same student is refused whole.
    dm->DB.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'ALG-G26')");
    prompter->answer(BtnYes);
    const QStringList classes = column("SELECT Class FROM Classes ORDER BY Class");
    const QStringList enrolled = column("SELECT Class FROM StudentClasses ORDER BY StudentID, Class");
    // ALG-F26 would become ALG-G26, which S1 already has as an enrollment. BIO-F26 would raise no
    // clash, yet it must keep its name too, since all the renaming is one transaction.
    EXPECT_THROW(ReplaceAllInTable(dm->tblClasses, "Class", "F26", "G26"), EngineError);
    EXPECT_EQ(column("SELECT Class FROM Classes ORDER BY Class"), classes);
    EXPECT_EQ(column("SELECT Class FROM StudentClasses ORDER BY StudentID, Class"), enrolled);
}

// An empty text means the statement is let through. The test looks for words anywhere, whatever
// their case, so some statements are refused both ways: one has "delete" in a column name, the
// other a SELECT inside an UPDATE.
TEST(SqlFiles, RefusalsByPlainWordTest) {
    const QString noOpen = "Execute queries can only be executed not opened.";
    const QString noExec = "SELECT Queries cannot be executed only opened.";
    const struct {
        const char* text;
        QString open;
        QString execute;
    } cases[] = {
        {"SELECT * FROM Rooms", "", noExec},
        {"select RoomID from Rooms where IsDeleted = 0", noOpen, noExec}, // "delete" inside a name
        {"UPDATE Rooms SET Capacity = 1", noOpen, ""},
        {"  insert into Rooms (RoomID) values ('X')", noOpen, ""},
        {"UPDATE Rooms SET Capacity = (SELECT 1)", noOpen, noExec},
        {"DELETE FROM Rooms", noOpen, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefuseToOpenSql(c.text), c.open) << c.text;
        EXPECT_EQ(RefuseToExecuteSql(c.text), c.execute) << c.text;
    }
}

TEST_F(FindReplace, ExecutedStatementClosesTheTablesAndFailuresChangeNothing) {
    // R1, R2 and R4 have a type and R3 has none, so three rows change and the sum goes from 100 to
    // 103.
    EXPECT_EQ(ExecuteSqlText(*dm, "UPDATE Rooms SET Capacity = Capacity + 1 WHERE RoomType IS NOT NULL"), 3);
    // The statement may change any table, so open ones are closed and do not go on showing old
    // rows.
    EXPECT_FALSE(dm->tblRooms.active());
    EXPECT_EQ(dm->DB.scalar("SELECT sum(Capacity) FROM Rooms").toInt(), 103);
    EXPECT_THROW(ExecuteSqlText(*dm, "UPDATE NoSuchTable SET x = 1"), EngineError);
    // R1 is already there, so the key refuses the row and the count below stays at 4.
    EXPECT_THROW(ExecuteSqlText(*dm, "INSERT INTO Rooms (RoomID, Description) VALUES ('R1', 'again')"),
                 EngineError);
    EXPECT_EQ(dm->DB.scalar("SELECT count(*) FROM Rooms").toInt(), 4);

    QString text, error;
    EXPECT_FALSE(ReadSqlFile(folder.file("missing.sql"), &text, &error));
    EXPECT_TRUE(error.contains("missing.sql"));
    // The database file exists and can be opened, but it holds binary data, so the refusal must
    // come from its contents.
    EXPECT_FALSE(ReadSqlFile(folder.file("Quorvin.db"), &text, &error)); // not text
    EXPECT_TRUE(error.contains("not a text file")) << error.toStdString();
}
