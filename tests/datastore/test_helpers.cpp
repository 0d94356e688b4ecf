// The data access helpers: conditions, index choice, class time generation, key lookups.
#include "configscope.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/sqlconditions.h"
#include "dsfixture.h"
#include "scriptedprompter.h"
#include "testengine.h"

using namespace qv;
using qvtest::DataFolderTest;

TEST(SqlConditions, JoinConditions) {
    // An empty side must not leave a dangling AND, so the other side comes back unchanged.
    EXPECT_EQ(JoinConditions("", "b = 1"), "b = 1");
    EXPECT_EQ(JoinConditions("a = 1", ""), "a = 1");
    EXPECT_EQ(JoinConditions("", ""), "");
    EXPECT_EQ(JoinConditions("a = 1", "b = 2"), "a = 1 AND b = 2");
}

TEST(SqlConditions, AddWhereCondition) {
    struct Case {
        const char* statement;
        const char* condition;
        const char* expected;
    };
    // The condition goes in front of the first GROUP BY, HAVING or ORDER BY, or at the end if
    // there is none. It is joined with AND when the statement already has a WHERE, otherwise it
    // brings its own. Keywords are found in either case. The spacing is pinned exactly: the blank
    // before ORDER BY stays and the inserted text adds its own, hence the double spaces.
    const Case cases[] = {
        {"SELECT * FROM Classes", "", "SELECT * FROM Classes"},
        {"SELECT * FROM Classes", "Room = 'A'", "SELECT * FROM Classes WHERE Room = 'A'"},
        {"SELECT * FROM Classes ORDER BY Class", "Room = 'A'",
         "SELECT * FROM Classes  WHERE Room = 'A' ORDER BY Class"},
        {"SELECT * FROM Classes WHERE Term = 'F'", "Room = 'A'",
         "SELECT * FROM Classes WHERE Term = 'F' AND Room = 'A' "},
        {"select * from Classes where Term = 'F' order by Class", "Room = 'A'",
         "select * from Classes where Term = 'F'  AND Room = 'A' order by Class"},
        {"SELECT Room, COUNT(*) FROM Classes GROUP BY Room HAVING COUNT(*) > 1 ORDER BY Room", "Term = 'F'",
         "SELECT Room, COUNT(*) FROM Classes  WHERE Term = 'F' GROUP BY Room HAVING COUNT(*) > 1 ORDER BY "
         "Room"},
        {"SELECT Room FROM Classes HAVING COUNT(*) > 1", "x",
         "SELECT Room FROM Classes  WHERE x HAVING COUNT(*) > 1"},
        // Upper-casing that would change the length (ß) does not shift the insertion point.
        {"SELECT * FROM Straße ORDER BY a", "x", "SELECT * FROM Straße  WHERE x ORDER BY a"},
    };
    // The literals are decoded as UTF-8 because of the ß; read as Latin-1 its two bytes would
    // become two characters.
    for (const Case& c : cases)
        EXPECT_EQ(AddWhereCondition(QString::fromUtf8(c.statement), QString::fromUtf8(c.condition)),
                  QString::fromUtf8(c.expected))
            << c.statement;
}

TEST_F(DataFolderTest, IndexForField) {
    struct Case {
        TTable* table;
        const char* field;
        const char* index;
    };
    // An index on the field alone is preferred, then a compound index that begins with it. The
    // result carries the index's own spelling, so "roomtype" gives "RoomType". An empty name is
    // returned both when the primary index serves the field and when no index does, as for Notes,
    // so a caller cannot tell these apart from the result.
    const Case cases[] = {
        {&dm->tblClasses, "Class", ""}, // the primary index
        {&dm->tblClasses, "Room", "Room"},
        {&dm->tblClasses, "roomtype", "RoomType"}, // the index on exactly that field wins
        {&dm->tblClasses, "Instructor", "InstructorID"},
        {&dm->tblClasses, "Notes", ""},
        {&dm->tblAttendance, "InstructorID", "InstructorIDStudentID"}, // only a compound index
        {&dm->tblAttendance, "StudentID", ""},                         // first field of the primary
        {&dm->tblStudents, "Grade", "Grade"},
        {&dm->tblUsers, "LoginID", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dm->IndexForField(*c.table, QString::fromLatin1(c.field)), QString::fromLatin1(c.index))
            << c.field;
}

namespace {

// Gives each stored slot as "start-end/day", sorted by day and then start; a slot without a day
// ends in a bare slash. It replaces the SQL of the shared dm.qry, so a result held there by a
// caller is lost.
QStringList timeSlots(TDM& dm) {
    QStringList out;
    dm.qry.setSql("SELECT StartTime, EndTime, Day FROM ClassTimes ORDER BY Day, StartTime");
    dm.qry.open();
    for (bool ok = dm.qry.first(); ok; ok = dm.qry.next())
        out << dm.qry.text("StartTime") + "-" + dm.qry.text("EndTime") + "/" + dm.qry.text("Day");
    return out;
}

const char* kDeleteQuestion = "Would you like to delete any existing times?";

} // namespace

TEST_F(DataFolderTest, GenerateClassTimesAddsSlotsAndSkipsExistingOnesSilently) {
    qvtest::PrompterScope p;
    p->answer(BtnNo, kDeleteQuestion);
    // From 07:00 to 08:00 in steps of 30 minutes makes two slots. With no day given, the question
    // about deleting is asked even on this first run.
    EXPECT_TRUE(dm->GenerateClassTimes(30, "", QTime(7, 0), QTime(8, 0)));
    EXPECT_EQ(timeSlots(*dm), QStringList({"07:00:00-07:30:00/", "07:30:00-08:00:00/"}));
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].caption, "Confirmation");
    EXPECT_EQ(p->boxes()[0].buttons, BtnYesNoCancel);

    p->clear();
    p->answer(BtnNo, kDeleteQuestion);
    // The same call again, with the old times kept: both slots exist already, so nothing is added,
    // yet the result is still true.
    EXPECT_TRUE(dm->GenerateClassTimes(30, "", QTime(7, 0), QTime(8, 0)));
    EXPECT_EQ(timeSlots(*dm).size(), 2);
    EXPECT_EQ(p->boxes().size(), 1); // only the question

    p->answer(BtnYes, kDeleteQuestion);
    EXPECT_TRUE(dm->GenerateClassTimes(45, "", QTime(7, 0), QTime(8, 0)));
    // Yes removes the two half-hour slots first. A slot is made as long as its start lies before
    // the end time: 07:45 is before 08:00, so that slot is kept at full length and runs to 08:30.
    EXPECT_EQ(timeSlots(*dm), QStringList({"07:00:00-07:45:00/", "07:45:00-08:30:00/"}));

    p->answer(BtnCancel, kDeleteQuestion);
    // Cancel is the answer that gives false, and it leaves the stored times alone.
    EXPECT_FALSE(dm->GenerateClassTimes(10, "", QTime(7, 0), QTime(8, 0)));
    EXPECT_EQ(timeSlots(*dm).size(), 2);
}

TEST_F(DataFolderTest, GenerateClassTimesForDays) {
    qvtest::PrompterScope p;
    // The days come as a comma-separated list; blanks and quotation marks around a name are
    // dropped, so the stored days are Mo and We.
    EXPECT_TRUE(dm->GenerateClassTimes(60, "Mo, \"We\"", QTime(9, 0), QTime(11, 0)));
    EXPECT_EQ(timeSlots(*dm), QStringList({"09:00:00-10:00:00/Mo", "10:00:00-11:00:00/Mo",
                                           "09:00:00-10:00:00/We", "10:00:00-11:00:00/We"}));
    // Nothing for a start not before the end, nor for an interval of 0 or less; a slot that
    // would run past midnight ends at the day's last moment.
    EXPECT_TRUE(dm->GenerateClassTimes(30, "Tu", QTime(11, 0), QTime(11, 0)));
    EXPECT_TRUE(dm->GenerateClassTimes(0, "Tu", QTime(7, 0), QTime(8, 0)));
    EXPECT_TRUE(dm->GenerateClassTimes(-5, "Tu", QTime(7, 0), QTime(8, 0)));
    // The three Tu calls report success but add nothing, so the four slots for Mo and We are all
    // there is.
    EXPECT_EQ(timeSlots(*dm).size(), 4);
    EXPECT_TRUE(dm->GenerateClassTimes(45, "Su", QTime(23, 0), QTime(23, 59)));
    // The second slot starts at 23:45, before the end of 23:59, but 45 minutes more would be 00:30
    // on the next day. Its end is therefore cut to 23:59:59.999 and does not wrap round.
    EXPECT_EQ(timeSlots(*dm).filter("/Su"),
              QStringList({"23:00:00-23:45:00/Su", "23:45:00-23:59:59.999/Su"}));
    // With days given, no question about deleting is asked, even though the later calls found
    // times already in the table.
    EXPECT_TRUE(p->boxes().isEmpty());
}

TEST_F(DataFolderTest, DeleteAllRowsRunsTheDeleteHookPerRow) {
    for (const char* c : {"A", "B", "C"})
        addClass(c);
    QStringList deleted;
    int changes = 0;
    QObject watcher; // ends the connection with the test
    QObject::connect(&dm->tblClasses, &TTable::dataChanged, &watcher, [&] { ++changes; });
    // This hook only records and does not throw, so the row logged as "refused" is deleted like
    // the others. The label shows that C came third, after two recorded rows.
    dm->tblClasses.addBeforeDelete([&](TTable& t) {
        if (t.text("Class") == "C" && deleted.size() == 2 && changes >= 0)
            deleted << "refused";
        else
            deleted << t.text("Class");
    });
    // Signals raised while the rows were being set up must not count; only those from
    // DeleteAllRows do.
    changes = 0;
    EXPECT_TRUE(dm->DeleteAllRows(dm->tblClasses));
    EXPECT_EQ(deleted, QStringList({"A", "B", "refused"}));
    EXPECT_TRUE(dm->tblClasses.isEmpty());
    EXPECT_EQ(changes, 1); // controls saw one change, at the end
    EXPECT_FALSE(dm->tblClasses.controlsDisabled());

    addClass("D");
    // Hooks add up, so the recording one is removed before the throwing one goes in.
    dm->tblClasses.clearHooks();
    dm->tblClasses.addBeforeDelete([](TTable&) { throw EngineError(EngineCode::General, "kept"); });
    EXPECT_THROW(dm->DeleteAllRows(dm->tblClasses), EngineError);
    // Controls must be enabled again on the error path too, or the views of this table would stay
    // frozen after a refused delete.
    EXPECT_FALSE(dm->tblClasses.controlsDisabled());
    EXPECT_EQ(dm->tblClasses.recordCount(), 1);
}

// Emptying a table and rebuilding the class times are one transaction each: a row refused part
// way (by a rule of the program or by the database itself) leaves every row as it was.
TEST_F(DataFolderTest, DeleteAllRowsRefusedPartWayKeepsEveryRow) {
    struct Case {
        const char* name;
        bool hook;
    };
    for (const Case c : {Case{"before-delete rule", true}, Case{"database trigger", false}}) {
        SCOPED_TRACE(c.name);
        // Clears the rows the previous case left. It is plain SQL on the database, so the table's
        // before-delete hook from that case, removed only further down, does not stop it.
        dm->DB.exec("DELETE FROM Classes");
        for (const char* cls : {"A", "B", "C"})
            addClass(cls);
        dm->tblClasses.clearHooks();
        // On the first pass this test has not created the refusal yet, so dropping one that does
        // not exist must be harmless.
        qvtest::DropRefusal(dm->DB, "keepC", "Classes");
        if (c.hook)
            dm->tblClasses.addBeforeDelete([](TTable& t) {
                // A is deleted before B is refused, so the rollback has one row to bring back.
                if (t.text("Class") == "B") throw EngineError(EngineCode::General, "B is kept");
            });
        else // the last row: two deletes have run when the database refuses
            qvtest::RefuseRows(dm->DB, "keepC", "BEFORE DELETE", "Classes", "OLD.Class = 'C'", "C is kept");
        EXPECT_THROW(dm->DeleteAllRows(dm->tblClasses), EngineError);
        // Read straight from the database, so a stale row set in tblClasses cannot hide a lost
        // row. The walk further down checks the table object itself.
        EXPECT_EQ(dm->DB.column("SELECT Class FROM Classes ORDER BY Class"), (QVariantList{"A", "B", "C"}));
        EXPECT_FALSE(dm->tblClasses.controlsDisabled());
        // The cursor walks the rows as they are, not as they were half way.
        QStringList walked;
        for (bool ok = dm->tblClasses.first(); ok; ok = dm->tblClasses.next())
            walked << dm->tblClasses.text("Class");
        EXPECT_EQ(walked, QStringList({"A", "B", "C"}));
    }
    qvtest::DropRefusal(dm->DB, "keepC", "Classes");
}

TEST_F(DataFolderTest, GenerateClassTimesFailingPartWayLeavesTheTimesAsTheyWere) {
    struct Case {
        const char* name;
        const char* timing; // the database's refusal of one step of the rebuild
        const char* when;
    };
    // Steps of 20 minutes from 07:00 give slots at 07:00, 07:20 and 07:40, so the first case fails
    // on the last new slot, after two others. The second case fails while the old times are being
    // removed.
    const Case cases[] = {
        {"a new slot refused", "BEFORE INSERT", "NEW.StartTime = '07:40:00'"},
        {"an old slot refused", "BEFORE DELETE", "OLD.StartTime = '09:00:00'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same refusal name, so the earlier one goes first. It must also go
        // before the setup below: a refusal left on deleting 09:00 would block the DELETE.
        qvtest::DropRefusal(dm->DB, "refuse", "ClassTimes");
        dm->DB.exec("DELETE FROM ClassTimes");
        dm->DB.exec("INSERT INTO ClassTimes (StartTime, EndTime, Day) VALUES ('08:00:00', '09:00:00', ''), "
                    "('09:00:00', '10:00:00', '')");
        // Set up only after the two old slots are stored, so that it can strike nothing but the
        // rebuild.
        qvtest::RefuseRows(dm->DB, "refuse", c.timing, "ClassTimes", c.when, "slot refused");
        qvtest::PrompterScope p;
        p->answer(BtnYes, kDeleteQuestion);
        // Unlike DeleteAllRows, which lets the EngineError through, this reports the failure in a
        // warning box and returns false. A caller has to check the result.
        EXPECT_FALSE(dm->GenerateClassTimes(20, "", QTime(7, 0), QTime(8, 0)));
        EXPECT_EQ(timeSlots(*dm), QStringList({"08:00:00-09:00:00/", "09:00:00-10:00:00/"}));
        // The first box is the question about deleting, the second the warning.
        ASSERT_EQ(p->boxes().size(), 2);
        EXPECT_EQ(p->boxes()[1].caption, "Warning");
        EXPECT_TRUE(p->boxes()[1].text.startsWith("slot refused")) << p->boxes()[1].text.toStdString();
        EXPECT_TRUE(p->boxes()[1].text.endsWith("\nThe class times were left as they were."));
        EXPECT_FALSE(dm->tblClassTimes.controlsDisabled());
    }
    // Without the refusal the same rebuild replaces the times.
    qvtest::DropRefusal(dm->DB, "refuse", "ClassTimes");
    qvtest::PrompterScope p;
    p->answer(BtnYes, kDeleteQuestion);
    EXPECT_TRUE(dm->GenerateClassTimes(20, "", QTime(7, 0), QTime(8, 0)));
    // The 07:40 slot and the removal of 09:00, refused above, both go through now, which shows
    // that the refusals alone caused the failures.
    EXPECT_EQ(timeSlots(*dm),
              QStringList({"07:00:00-07:20:00/", "07:20:00-07:40:00/", "07:40:00-08:00:00/"}));
}

// Keys and values here contain apostrophes on purpose: a lookup that pasted them unescaped into
// SQL or a filter would fail or find nothing.
TEST_F(DataFolderTest, KeyLookups) {
    auto exec = [&](const QString& sql) { dm->DB.exec(sql); };
    exec("INSERT INTO Classes (Class, ClassType, Term, Capacity, StartTime, EndTime, Days, Email) VALUES "
         "('O''Neil', 'Math''s', 'F''24', 9, '09:00:00', '10:00:00', 'Mo', '  a@b.c  ')");
    exec("INSERT INTO Classes (Class, Capacity, StartTime, EndTime, Days, Instructor, Term) VALUES "
         "('C2', 9, '09:00:00', '10:00:00', 'Mo', 'I''1', 'F''24'), ('C3', 9, '09:00:00', '10:00:00', 'Mo', "
         "'I''1', "
         "'F''24'), ('C4', 9, '09:00:00', '10:00:00', 'Mo', 'I''1', 'S25')");
    exec("INSERT INTO ClassTypes (ClassType, Grade, Color) VALUES ('Math''s', 5, 255), ('Art', NULL, NULL)");
    exec("INSERT INTO Instructors (InstructorID, Name) VALUES ('I''1', 'Ann O''Hara')");
    exec("INSERT INTO Students (StudentID, Name, Color) VALUES ('S1', 'Bo', 16711680), ('S2', 'Al', NULL)");
    // GROUP is an SQL keyword, so the column name has to be quoted.
    exec("INSERT INTO Groups (\"Group\", Color) VALUES ('G1', 65280)");
    exec("INSERT INTO Rooms (RoomID, Description) VALUES ('R2', 'x'), ('R1', 'y'), ('R''3', 'z')");
    exec("INSERT INTO Terms (TermID, Description) VALUES ('S25', 'x'), ('F''24', 'y')");

    // The address is stored with two blanks on each side, and the lookup returns it trimmed.
    EXPECT_EQ(dm->ClassEMail("O'Neil"), "a@b.c");
    EXPECT_EQ(dm->ClassEMail(""), "");
    EXPECT_EQ(dm->ClassEMail("none"), "");
    EXPECT_EQ(dm->TermOfClass("O'Neil"), "F'24");
    EXPECT_EQ(dm->TermOfClass("none"), "");
    EXPECT_EQ(dm->ClassTypeOfClass("O'Neil"), "Math's");
    EXPECT_EQ(dm->ClassTypeGrade("Math's"), "5");
    // A NULL grade and an unknown class type both give empty text, so the result does not tell
    // them apart. The colour lookups do the same with -1.
    EXPECT_EQ(dm->ClassTypeGrade("Art"), "");
    EXPECT_EQ(dm->ClassTypeGrade("none"), "");
    EXPECT_EQ(dm->ClassTypeColor("Math's"), 255);
    EXPECT_EQ(dm->ClassTypeColor("Art"), -1);
    EXPECT_EQ(dm->ClassTypeColor("none"), -1);
    EXPECT_EQ(dm->InstructorName("I'1"), "Ann O'Hara");
    EXPECT_EQ(dm->InstructorName("none"), "");
    // C2 and C3 belong to this instructor and term, C4 to S25. O'Neil is in the same term but has
    // no instructor, so it is not counted.
    EXPECT_EQ(dm->InstructorTermClassCount("I'1", "F'24"), 2);
    EXPECT_EQ(dm->InstructorTermClassCount("I'1", "S25"), 1);
    EXPECT_EQ(dm->InstructorTermClassCount("none", "S25"), 0);
    // The lookups share dm->tbl, so they must leave it without an index or a range; otherwise the
    // next user would see only part of the rows or another order.
    EXPECT_EQ(dm->tbl.indexName(), "");
    EXPECT_FALSE(dm->tbl.ranged());

    dm->tblStudents.open();
    dm->tblStudents.setIndexName("Grade");
    EXPECT_EQ(dm->StudentIDByName("Al"), "S2");
    EXPECT_EQ(dm->StudentIDByName("Zed"), "");
    // The lookup ends on the primary index and does not restore the Grade index set before it.
    // Code that relies on another order has to set it again afterwards.
    EXPECT_EQ(dm->tblStudents.indexName(), "");

    EXPECT_EQ(dm->ScheduleColor("S1"), 16711680);
    EXPECT_EQ(dm->ScheduleColor("S2"), -1);
    EXPECT_EQ(dm->ScheduleColor("G1"), -1);
    {
        qvtest::ConfigScope cfg;
        // With this setting the id is looked up among the groups instead of the students. G1 now
        // has a colour, while S1, which had one a moment ago, gives -1.
        cfg->SchedulingType = 1;
        EXPECT_EQ(dm->ScheduleColor("G1"), 65280);
        EXPECT_EQ(dm->ScheduleColor("S1"), -1);
    }

    QStringList list{"stale"};
    dm->RoomIDList(list);
    // The list is replaced, not extended, so "stale" is gone. The ids come in key order, where the
    // apostrophe sorts before the digits and puts R'3 first.
    EXPECT_EQ(list, QStringList({"R'3", "R1", "R2"}));
    dm->DB.exec("INSERT INTO Rooms (RoomID, Description) VALUES ('R0', 'w')");
    dm->RoomIDList(list); // the open table is refreshed
    EXPECT_EQ(list, QStringList({"R'3", "R0", "R1", "R2"}));
    dm->TermIDList(list);
    EXPECT_EQ(list, QStringList({"F'24", "S25"}));
}

TEST_F(DataFolderTest, ClassesEmpty) {
    // A closed table counts as not empty, so false does not prove that there are classes; open the
    // table before asking.
    EXPECT_FALSE(dm->ClassesEmpty()); // closed
    dm->OpenTable(dm->tblClasses);
    EXPECT_TRUE(dm->ClassesEmpty());
    dm->DB.exec("INSERT INTO Classes (Class, Capacity, StartTime, EndTime, Days) VALUES ('A', 1, '09:00:00', "
                "'10:00:00', 'Mo')");
    // The row was inserted by SQL, past the open table, and nothing here refreshes it.
    // ClassesEmpty must still notice it.
    EXPECT_FALSE(dm->ClassesEmpty());
}
