// Older data folders raised to the current tables: every step of every table, the data
// conversions, a second run, a table held by another connection, and a table that fails half-way.
#include "core/datastore/DBUpdate.h"
#include "testengine.h"
#include "core/datastore/database.h"
#include "core/datastore/ddl.h"
#include "core/datastore/sqldialect.h"
#include "dsfixture.h"
#include "scriptedprompter.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Writes a layout as one line per field and then one per index, so that two layouts compare as
// text and a failing test prints the differing lines. The order of fields and indexes counts.
// Table name, version and description are left out and have to be checked separately.
QString layoutText(const TableDef& t, bool withIndexes = true) {
    QStringList parts;
    // Fields that are not text print size 0, so a size left in the definition of a number or date
    // makes no difference to the comparison.
    for (const FieldDef& f : t.fields)
        parts << QStringLiteral("%1 %2 %3%4%5")
                     .arg(f.name, fieldTypeName(f.type))
                     .arg(f.isText() ? f.size : 0)
                     .arg(f.required ? QStringLiteral(" required") : QString(),
                          f.defaultValue.isEmpty() ? QString() : QStringLiteral(" =") + f.defaultValue);
    // The primary index prints as a fixed mark instead of its name, so two layouts still match
    // when just that name differs.
    if (withIndexes)
        for (const IndexDef& i : t.indexes)
            parts << QStringLiteral("index %1(%2)%3%4%5")
                         .arg(i.primary ? QStringLiteral("<primary>") : i.name, i.fieldList(),
                              i.isUnique() ? QStringLiteral(" unique") : QString(),
                              i.descending ? QStringLiteral(" desc") : QString(),
                              i.caseInsensitive ? QStringLiteral(" nocase") : QString());
    return parts.join(QLatin1Char('\n'));
}

// Users raised from 1.2: LastOut came before LastIn, and it never had the LoginID index.
TableDef raisedUsers() {
    // A copy, so the shared definition that other tests read stays as it is.
    TableDef t = *FindTableDef("Users");
    t.indexes.removeIf([&](const IndexDef& i) { return i.name == "LoginID"; });
    // Positions 1 and 2 are counted after LoginID has been removed. Swapping before the removal
    // could move a different pair.
    std::swap(t.indexes[1], t.indexes[2]);
    return t;
}

// A data folder whose tables are all current except those put back to older versions.
class UpgradeTest : public qvtest::DataFolderTest {
protected:
    void SetUp() override {
        // Older layouts exist only in data folders' own files: a school reaches a server through
        // quorvin migrate, at this program's versions.
        QV_FILE_ENGINE_ONLY();
        DataFolderTest::SetUp();
        // Keeps the wait for a held lock at 200 ms, so a test that meets one ends quickly.
        dm->DB.setBusyTimeout(200);
    }

    // Replaces a table by its layout at an older version, stamped with that version.
    void putAt(const QString& table, int major, int minor, bool created = false) {
        // The old layout can take the table's name once the current table is gone. Its rows go
        // with it, so a test inserts its data after this call. The flag created is handed on to
        // DefinitionAtVersion, which takes it to choose between the two starting layouts a history
        // can have.
        DropTable(dm->DB, table);
        CreateTable(dm->DB, DefinitionAtVersion(table, major, minor, created));
    }

    TableVersion version(const QString& table) { return ReadTableVersion(dm->DB, table); }

    // Reads the layout from the database through a table component of its own, not from the
    // definitions, so it shows what an upgrade really left. Only fields and indexes are filled,
    // which is what layoutText prints.
    TableDef layout(const QString& table) {
        TTable t(dm->DB, table);
        t.open();
        TableDef d;
        d.fields = t.fieldDefs();
        d.indexes = t.indexDefs();
        return d;
    }

    // Copies the same two parts that layout fills, so the two texts can be compared directly.
    QString currentLayout(const QString& table) {
        const TableDef* def = FindTableDef(table);
        TableDef d;
        d.fields = def->fields;
        d.indexes = def->indexes;
        return layoutText(d);
    }

    // The first row's values as text, "NULL" for a null.
    std::string row(const QString& sql) {
        // The statement is returned by reference and is not owned here, which is why it is
        // finished below instead of being left to a destructor.
        QSqlQuery& q = dm->DB.prepared(sql);
        dm->DB.run(q, {});
        QStringList out;
        // With no row the result is an empty string, which differs from a row holding one null,
        // given as "NULL".
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        // Ends the read, so an open cursor does not stay behind and get in the way of a later drop
        // or upgrade.
        q.finish();
        return out.join('|').toStdString();
    }

    // Collects the message boxes raised during a test, so a test can demand that there were none
    // or check the wording of the one it expects.
    qvtest::PrompterScope prompts;
};

TEST(SchemaHistory, EveryHistoryEndsAtTheCurrentDefinition) {
    for (const TableHistory& h : SchemaHistory()) {
        SCOPED_TRACE(h.table.toStdString());
        const TableDef* def = FindTableDef(h.table);
        ASSERT_TRUE(def);
        // The layout the history gives for the current version must equal the definition written
        // out in the schema. A field added to one and not to the other shows up here without any
        // database.
        const TableDef last = DefinitionAtVersion(h.table, def->major, def->minor);
        // The Users history ends in a different order and with one index fewer, so it is held
        // against raisedUsers instead.
        if (h.table == QLatin1String("Users")) {
            EXPECT_EQ(layoutText(last).toStdString(), layoutText(raisedUsers()).toStdString());
        } else {
            EXPECT_EQ(layoutText(last).toStdString(), layoutText(*def).toStdString());
        }
        // A history may have a separate layout for a table that is newly created by the upgrade.
        // Starting from that one, the result must match the definition exactly, Users included.
        if (!h.created.name.isEmpty()) {
            EXPECT_EQ(layoutText(DefinitionAtVersion(h.table, def->major, def->minor, true)), layoutText(*def));
        }
    }
    // Each history was found to have a definition above, so equal counts mean that no definition
    // lacks a history, provided no table is listed twice.
    EXPECT_EQ(SchemaHistory().size(), DatabaseSchema().size());
}

// Every older version of every table, with a row in it: one run raises it to the current layout
// with the row kept, and a second run changes nothing. Round k puts every table at the k-th
// version of its history.
TEST_F(UpgradeTest, EveryOlderVersionOfEveryTableReachesTheCurrentLayout) {
    // The loop has no fixed end: it stops at the first round in which no table has an older
    // version left to try.
    for (int round = 0;; ++round) {
        QStringList expected;
        // The whole fixture goes in under one transaction, which must be committed before the
        // upgrade starts its own work.
        TransactionGuard fixture(dm->DB);
        for (const TableHistory& h : SchemaHistory()) {
            const TableDef* def = FindTableDef(h.table);
            const QList<SchemaVersion> versions = KnownVersions(h.table);
            // The last known version is the current one and needs no upgrade. A table with
            // versions 1.0, 1.1 and 1.2 takes part in rounds 0 and 1 and is passed over from round
            // 2 on.
            if (round >= versions.size() - 1) continue;
            const SchemaVersion v = versions[round];
            putAt(h.table, v.major, v.minor);
            const TableDef old = DefinitionAtVersion(h.table, v.major, v.minor);
            QStringList cols, marks;
            QVariantList values;
            for (const FieldDef& f : old.fields) {
                // Left out of the insert so that the database numbers the row itself.
                if (f.type == FieldType::AutoInc) continue;
                cols << SqlDialect::quote(f.name);
                marks << "?";
                // Every other column gets a value, which satisfies the required ones. A single
                // letter fits a text field of any size.
                values << (f.isText() ? QVariant(QStringLiteral("K")) : QVariant(1));
            }
            dm->DB.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(SqlDialect::quote(h.table), cols.join(","), marks.join(",")),
                        values);
            // Has the wording of a report entry, such as "Rooms 1.0 -> 1.2". The entries are
            // compared as one text, so the report must also follow the order of SchemaHistory.
            expected << h.table + " " + v.text() + " -> " + def->version();
        }
        fixture.commit();
        if (expected.isEmpty()) break;
        SCOPED_TRACE(round);

        const UpgradeReport r = UpgradeTables(*dm);
        EXPECT_EQ(r.changed.join("\n").toStdString(), expected.join("\n").toStdString());
        EXPECT_TRUE(r.errors.isEmpty()) << (r.errors.isEmpty() ? "" : r.errors[0].second.toStdString());
        // Looks at all tables, including those not put back in this round, since an upgrade of one
        // must not disturb another.
        for (const TableHistory& h : SchemaHistory()) {
            SCOPED_TRACE(h.table.toStdString());
            const TableDef* def = FindTableDef(h.table);
            EXPECT_EQ(version(h.table).major, def->major);
            EXPECT_EQ(version(h.table).minor, def->minor);
            EXPECT_EQ(version(h.table).description.toStdString(), def->description.toStdString());
            // Users keeps this layout in later rounds too, because between rounds the rows are
            // deleted but the tables stay.
            const QString want = h.table == QLatin1String("Users") // raised from 1.2 in round 0
                                     ? layoutText(raisedUsers())
                                     : currentLayout(h.table);
            EXPECT_EQ(layoutText(layout(h.table)).toStdString(), want.toStdString());
            const int rows = dm->DB.scalar("SELECT count(*) FROM " + SqlDialect::quote(h.table)).toInt();
            // A row is expected just in tables put back in this round. StudentClasses and
            // Availability are left out because upgrading Students and Instructors can add rows
            // there.
            if (round < KnownVersions(h.table).size() - 1 && h.table != QLatin1String("StudentClasses") &&
                h.table != QLatin1String("Availability")) {
                EXPECT_EQ(rows, 1);
            }
        }
        // The second run has to find nothing to do, and the plan must agree with it.
        EXPECT_TRUE(UpgradeTables(*dm).changed.isEmpty());
        EXPECT_TRUE(PlanUpgrade(dm->DB).isEmpty());
        // Tables put back in the next round are dropped anyway. The deletion is for the others,
        // whose rows would otherwise be carried into later rounds.
        TransactionGuard empty(dm->DB);
        for (const TableHistory& h : SchemaHistory())
            dm->DB.exec("DELETE FROM " + SqlDialect::quote(h.table));
        empty.commit();
    }
    // UpgradeTables hands its outcome back in the report. The message boxes belong to
    // UpdateDatabase, so none may appear here.
    EXPECT_TRUE(prompts->boxes().isEmpty()) << prompts->texts().join("\n").toStdString();
}

TEST_F(UpgradeTest, StudentsFromOneZeroKeepTheirDataAndTheirClassesBecomeEnrollments) {
    // Version 1.0 calls the key Student and keeps the classes as comma-separated text in the
    // student's own row.
    putAt("Students", 1, 0);
    // The list holds three entries but two classes. The quotes keep the comma inside ART,2, the
    // blank after the first comma is not part of a name, and the second MATH1 is dropped. S1
    // therefore gets two enrollments, and with one for S2 there are three.
    dm->DB.exec("INSERT INTO Students (Student, Name, Phone, Classes, Notes) VALUES (?, ?, ?, ?, ?)",
                {"S1", "Ann", "555", "MATH1, \"ART,2\",MATH1", "likes maths"});
    dm->DB.exec("INSERT INTO Students (Student, Name, Classes) VALUES ('S2', 'Bob', 'MATH1')");

    const UpgradeReport r = UpgradeTables(*dm);
    EXPECT_EQ(r.changed.join(";").toStdString(), "Students 1.0 -> 1.8");
    // Priority did not come from the old row and is filled with 0, while City, also not given,
    // stays null.
    EXPECT_EQ(row("SELECT StudentID, Name, Phone, Notes, Priority, City FROM Students WHERE StudentID = 'S1'"),
              "S1|Ann|555|likes maths|0|NULL");
    QStringList enrolled;
    for (const QVariant& v :
         dm->DB.column("SELECT StudentID || '/' || Class FROM StudentClasses ORDER BY StudentID, Class"))
        enrolled << v.toString();
    EXPECT_EQ(enrolled.join(" ").toStdString(), "S1/ART,2 S1/MATH1 S2/MATH1");
}

TEST_F(UpgradeTest, InstructorsFromOneOneGetClassTypesAndTheirHoursBecomeAvailability) {
    addClass("C1");
    addClass("C2");
    addClass("C3");
    dm->tblClasses.close();
    // C1 and C3 share a type on purpose, so the conversion has a duplicate to remove.
    dm->DB.exec("UPDATE Classes SET ClassType = 'Math' WHERE Class IN ('C1', 'C3')");
    dm->DB.exec("UPDATE Classes SET ClassType = 'Art' WHERE Class = 'C2'");
    // Version 1.1 lists classes as qualifications, and the upgrade turns them into class types. C1
    // gives Math, C2 gives Art, C3 gives Math again and is dropped, and NOSUCH has no class to
    // take a type from. What remains is "Math,Art", in order of first appearance and not sorted.
    putAt("Instructors", 1, 1);
    dm->DB.exec("INSERT INTO Instructors (Instructor, Name, Notes, ClassQualifications) VALUES (?, ?, ?, ?)",
                {"I1", "Ina", "note", "C1,C2,C3,NOSUCH"});

    EXPECT_EQ(UpgradeTables(*dm).changed.join(";").toStdString(), "Instructors 1.1 -> 1.4");
    EXPECT_EQ(row("SELECT InstructorID, Name, Notes, ClassQualifications FROM Instructors"),
              "I1|Ina|note|Math,Art");

    // Goes back a second time, now to a version that still has the two hour fields, to test their
    // conversion alone.
    putAt("Instructors", 1, 3);
    dm->DB.exec("INSERT INTO Instructors (InstructorID, Name, AvailableFrom, AvailableTo) VALUES "
                "('I2', 'Ida', '08:00:00', '12:00:00'), ('I3', 'Ivo', NULL, NULL)");
    UpgradeTables(*dm);
    // I2's hours become one availability row, with days and start date left null.
    EXPECT_EQ(row("SELECT EntityID, EntityType, TimeFrom, TimeTo, Days, DateFrom FROM Availability"),
              "I2|0|08:00:00|12:00:00|NULL|NULL");
    // I3 has no hours, so it must not leave an empty row behind.
    EXPECT_EQ(dm->DB.scalar("SELECT count(*) FROM Availability").toInt(), 1);
    // The hours have moved, so the old field must be gone and not kept as a second copy.
    EXPECT_FALSE(layout("Instructors").field("AvailableFrom"));
}

TEST_F(UpgradeTest, RenamedAndRequiredFieldsKeepOrFillTheirValues) {
    // Three tables are put back before one upgrade: Attendance for renamed fields, the other two
    // for required fields that their old rows lack.
    putAt("Attendance", 1, 0);
    dm->DB.exec("INSERT INTO Attendance (Student, Date, Note) VALUES ('S1', '2024-03-04', 'late')");
    putAt("Requirements", 1, 1);
    dm->DB.exec("INSERT INTO Requirements (ClassType, NumberOfClasses) VALUES ('Math', 2)");
    putAt("Classes", 0, 1);
    dm->DB.exec("INSERT INTO Classes (Class, Capacity, StartTime, EndTime, Days, Instructor) VALUES "
                "('C1', 10, '09:00:00', '10:00:00', 'Mo', 'I1')");

    UpgradeTables(*dm);
    // Student and Date arrive under their new names with their values. ClassID may stay null,
    // while Present is filled with 0.
    EXPECT_EQ(row("SELECT StudentID, AttendanceDate, ClassID, Note, Present FROM Attendance"),
              "S1|2024-03-04|NULL|late|0");
    // The old row has no duration, so the field's default of 0 is filled in.
    EXPECT_EQ(row("SELECT ClassType, NumberOfClasses, ClassDuration FROM Requirements"),
              "Math|2|0");
    // The default of Required is written as True in the definition and reads back from the
    // database as 1.
    EXPECT_EQ(row("SELECT Class, Instructor, Required FROM Classes"), "C1|I1|1");
}

TEST_F(UpgradeTest, MissingTablesAreMadeAndUsersIsRaisedFromItsFirstVersion) {
    DropTable(dm->DB, "Users");
    DropTable(dm->DB, "WaitingList");
    // A missing table counts as work to be done, with one plan entry for each.
    EXPECT_EQ(PlanUpgrade(dm->DB).size(), 2);
    const UpgradeReport r = UpgradeTables(*dm);
    // The first entry covers two steps, since Users is made at 1.4 and then raised. The semicolon
    // separates entries, the comma separates steps within one.
    EXPECT_EQ(r.changed.join(";").toStdString(), "Users created at 1.4, Users 1.4 -> 1.5;WaitingList created at 1.0");
    // A Users table made this way matches the definition in full, unlike one raised from 1.2.
    EXPECT_EQ(layoutText(layout("Users")).toStdString(), currentLayout("Users").toStdString());
    EXPECT_EQ(version("WaitingList").description, "Waiting List");
    EXPECT_TRUE(HasDataFiles(folder.path()));
}

// Another connection holds the write lock: no table is altered or half-altered, the flag is set
// and the one warning says so; once the lock is gone the next run upgrades.
TEST_F(UpgradeTest, AHeldLockLeavesTablesAtTheirVersionsAndSetsTheFlag) {
    putAt("Rooms", 1, 0);
    dm->DB.exec("INSERT INTO Rooms (RoomID, Description) VALUES ('R1', 'Hall')");
    putAt("Groups", 1, 1);
    // Shorter than the fixture's 200 ms, as more than one table may have to wait for the lock
    // here.
    dm->DB.setBusyTimeout(20);
    TDatabase other;
    other.setDirectory(folder.path());
    other.connect();
    other.startTransaction();
    // The insert is left uncommitted so that this connection really holds the write lock. SQLite
    // admits one writer at a time.
    other.exec("INSERT INTO Terms (TermID, Description) VALUES ('T9', 'held')");

    // UpdateDatabase is called here because it is the one that tells the user. The comparison
    // below takes the text of all boxes together, so two blocked tables must still give a single
    // warning.
    UpdateDatabase(*dm);
    EXPECT_EQ(prompts->texts().join("\n").toStdString(),
              "Database Update Failed. This new version requires database updates. Make sure no one else is "
              "using the software and restart.");
    EXPECT_EQ(version("Rooms").minor, 0);
    EXPECT_EQ(version("Groups").minor, 1);
    // Frees the lock and takes the T9 row back with it.
    other.rollback();

    const UpgradeReport r = UpgradeTables(*dm);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.changed.join(";").toStdString(), "Rooms 1.0 -> 1.2;Groups 1.1 -> 1.2");
    EXPECT_EQ(row("SELECT RoomID, Description FROM Rooms"), "R1|Hall");
}

// A table that fails at its second step (an index name of that step is taken by another
// table's index) keeps its old version and layout: the first step is undone with it. The
// warning names the cause, and the other tables are still upgraded.
TEST_F(UpgradeTest, ATableThatFailsHalfWayKeepsItsOldVersionAndLayout) {
    putAt("Students", 1, 6);
    dm->DB.exec("INSERT INTO Students (Student, Name) VALUES ('S1', 'Ann')");
    // SQLite index names are shared by the whole database, so this index on Terms blocks one of
    // the same name on Students.
    dm->DB.exec("CREATE INDEX \"Students:Priority\" ON Terms (TermID)");
    // A second old table that nothing stands in the way of, to show that one failure does not stop
    // the run.
    putAt("Rooms", 1, 1);
    // Taken before the upgrade, so the comparison is with what the database really held and not
    // with a definition.
    const QString before = layoutText(layout("Students"));

    UpdateDatabase(*dm);
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_EQ(prompts->boxes()[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(prompts->boxes()[0].text.contains("Students:Priority")) << prompts->boxes()[0].text.toStdString();
    EXPECT_EQ(version("Students").minor, 6);
    EXPECT_EQ(layoutText(layout("Students")).toStdString(), before.toStdString());
    // Asks for the column by its old name Student, which the current layout calls StudentID.
    EXPECT_EQ(row("SELECT Student, Name FROM Students"), "S1|Ann");
    EXPECT_EQ(version("Rooms").minor, 2);
}

TEST_F(UpgradeTest, ATableWithoutVersionIsPlacedByItsLayout) {
    putAt("Groups", 1, 1);
    // Both tables lose their version entry, but Groups has an old layout and Rooms the current
    // one. The plan must therefore hold Groups alone, recognised as 1.1 by its fields and indexes.
    dm->DB.exec("DELETE FROM QvTableVersions WHERE TableName = 'Groups'");
    dm->DB.exec("DELETE FROM QvTableVersions WHERE TableName = 'Rooms'");
    const QList<TablePlan> plan = PlanUpgrade(dm->DB);
    ASSERT_EQ(plan.size(), 1);
    EXPECT_EQ(plan[0].describe().toStdString(), "Groups 1.1 -> 1.2");
    UpgradeTables(*dm);
    // The version is on record again, so the next plan does not depend on the layout.
    EXPECT_EQ(version("Groups").minor, 2);
    EXPECT_TRUE(PlanUpgrade(dm->DB).isEmpty());
}

} // namespace
