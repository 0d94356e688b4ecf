/*
 * Checks the table definitions first as plain data and then against a real blank data folder. The
 * first two tests need no database: they pin table counts, required flags and chosen details of
 * single tables. The fixture tests work through the data module dm, whose table components report
 * the fields and indexes the database holds, so these can be compared with the definition position
 * by position. The last test runs the folder creation over a folder already in use and looks for
 * both the row that was there and the table that was gone.
 */
#include "core/datastore/ddl.h"
#include "core/datastore/schema.h"
#include "dsfixture.h"

using namespace qv;
using qvtest::DataFolderTest;

TEST(Schema, HoldsTheTablesOfADataFolder) {
    // 23 tables less 19 required ones leaves four, the ones named in the second loop. Adding a
    // table moves the first count, and the second too if the table is required.
    EXPECT_EQ(DatabaseSchema().size(), 23);
    EXPECT_EQ(RequiredTableNames().size(), 19);
    for (const QString& name : RequiredTableNames()) {
        const TableDef* t = FindTableDef(name);
        // Asserted rather than expected, because the next line dereferences the pointer.
        ASSERT_TRUE(t) << name.toStdString();
        EXPECT_TRUE(t->requiredInDataFolder) << name.toStdString();
    }
    for (const char* optional : {"Availability", "Holidays", "Transcripts", "WaitingList"})
        EXPECT_FALSE(FindTableDef(QString::fromLatin1(optional))->requiredInDataFolder) << optional;
    // The component's name cannot be derived from the table's name, so it is part of the
    // definition.
    EXPECT_EQ(FindTableDef("security")->component, "tblSecure");
}

TEST(Schema, SpotChecks) {
    const TableDef& c = *FindTableDef("Classes");
    EXPECT_EQ(c.version(), "1.9");
    EXPECT_EQ(c.fields.size(), 20);
    EXPECT_EQ(c.field("Class")->size, 15);
    EXPECT_TRUE(c.field("Capacity")->required);
    EXPECT_EQ(c.field("Required")->type, FieldType::Boolean);
    EXPECT_EQ(c.field("Required")->defaultValue, "True");
    // Field order is part of the definition, since the folder test below compares fields by
    // position.
    EXPECT_EQ(c.fields.last().name, "Required");
    EXPECT_TRUE(c.index("RoomTypeCapacityDESC")->descending);
    EXPECT_EQ(c.index("RoomTypeCapacityDESC")->fields, QStringList({"RoomType", "Capacity"}));
    // An index name need not be a field name: InstructorID covers the field Instructor.
    EXPECT_EQ(c.index("InstructorID")->fields, QStringList({"Instructor"}));
    // Adding the flags as 0 or 1 counts the case-insensitive indexes, so a second one fails here
    // as well as a lost one.
    int caseInsensitive = 0;
    for (const IndexDef& i : c.indexes)
        caseInsensitive += i.caseInsensitive;
    EXPECT_EQ(caseInsensitive, 1);

    const TableDef& ct = *FindTableDef("ClassTimes");
    EXPECT_EQ(ct.fields[0].name, "StartTime");
    EXPECT_EQ(ct.fields[1].name, "EndTime");
    EXPECT_EQ(ct.fields[2].name, "Day");
    // The key starts with the time, not the day.
    EXPECT_EQ(ct.primaryIndex()->fields.first(), "StartTime");

    EXPECT_EQ(FindTableDef("Requirements")->fields[7].name, "ClassDuration");
    EXPECT_EQ(FindTableDef("Requirements")->fields[7].defaultValue, "0");
    EXPECT_EQ(FindTableDef("Availability")->description, "Availablilty");
    EXPECT_EQ(FindTableDef("WaitingList")->description, "Waiting List");
    EXPECT_EQ(FindTableDef("Users")->version(), "1.5");
    EXPECT_EQ(FindTableDef("Students")->version(), "1.8");
    EXPECT_EQ(FindTableDef("AccountsReceivable")->field("Invoice")->type, FieldType::AutoInc);

    // The schedule table's definition comes from its own function, and it carries no index at all.
    const TableDef& s = ScheduleTableDef();
    EXPECT_EQ(s.component, "tblScheduleTmp");
    EXPECT_EQ(s.fields.size(), 10);
    EXPECT_TRUE(s.field("StartTime")->required);
    EXPECT_EQ(s.field("Sa")->size, 40);
    EXPECT_TRUE(s.indexes.isEmpty());
}

// What the database holds, read back through a table component, is the definition.
TEST_F(DataFolderTest, BlankFolderMatchesTheDefinitions) {
    for (const TableDef& def : DatabaseSchema()) {
        SCOPED_TRACE(def.name.toStdString());
        TTable* t = dm->tableComponent(def.name);
        ASSERT_TRUE(t);
        t->open();
        // A differing count ends the test here, because the loop uses one position for both lists.
        ASSERT_EQ(t->fieldDefs().size(), def.fields.size());
        for (int i = 0; i < def.fields.size(); ++i) {
            const FieldDef& a = t->fieldDefs()[i];
            const FieldDef& e = def.fields[i];
            EXPECT_EQ(a.name, e.name);
            EXPECT_EQ(a.type, e.type) << e.name.toStdString();
            // A size has meaning for String fields alone: a field defined with 15 must read back
            // as 15, while other types must read back as 0 whatever size their definition holds.
            EXPECT_EQ(a.size, e.type == FieldType::String ? e.size : 0) << e.name.toStdString();
            EXPECT_EQ(a.required, e.required) << e.name.toStdString();
            EXPECT_EQ(a.defaultValue, e.defaultValue) << e.name.toStdString();
        }
        ASSERT_EQ(t->indexDefs().size(), def.indexes.size());
        for (int i = 0; i < def.indexes.size(); ++i) {
            const IndexDef& a = t->indexDefs()[i];
            const IndexDef& e = def.indexes[i];
            EXPECT_EQ(a.name, e.name);
            EXPECT_EQ(a.fields, e.fields);
            EXPECT_EQ(a.primary, e.primary);
            EXPECT_EQ(a.isUnique(), e.isUnique());
            EXPECT_EQ(a.descending, e.descending);
            EXPECT_EQ(a.caseInsensitive, e.caseInsensitive);
        }
        // The version and description are read separately from the layout, so a table with the
        // right fields can still fail here.
        const TableVersion v = ReadTableVersion(dm->DB, def.name);
        EXPECT_EQ(v.major, def.major);
        EXPECT_EQ(v.minor, def.minor);
        EXPECT_EQ(v.description, def.description);
    }
}

TEST_F(DataFolderTest, BlankFolderCreationKeepsExistingRows) {
    dm->tblTerms.open();
    dm->tblTerms.append();
    dm->tblTerms.setValue("TermID", "F24");
    dm->tblTerms.setValue("Description", "Fall");
    dm->tblTerms.post();
    // Gives the creation something to add, while the F24 row shows whether it leaves present
    // tables alone.
    DropTable(dm->DB, "WaitingList");
    // The creation works from the folder path and not through this connection, so the module lets
    // go first and connects again afterwards.
    dm->DB.disconnect();

    CreateBlankDataFolder(folder.path());

    dm->connectTo(folder.path());
    EXPECT_TRUE(dm->DB.tableExists("WaitingList"));
    dm->tblTerms.open();
    EXPECT_TRUE(dm->tblTerms.findKey({"F24"}));
}
