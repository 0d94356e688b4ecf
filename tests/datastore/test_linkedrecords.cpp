// Key renames that follow into linked tables, and deletes that leave referring rows alone.
#include "core/datastore/engineerror.h"
#include "core/datastore/linkedrecords.h"
#include "core/datastore/schema.h"
#include "dsfixture.h"
#include "scriptedprompter.h"

#include <QSet>

using namespace qv;
using qvtest::DataFolderTest;

namespace {

// A value of the field's type for required fields the test does not care about.
QVariant filler(const FieldDef& f, int n) {
    switch (f.type) {
    case FieldType::String:
        return QStringLiteral("f%1").arg(n);
    case FieldType::Boolean:
        return 1;
    case FieldType::Date:
        return QStringLiteral("2024-01-0%1").arg(1 + n % 9);
    case FieldType::Time:
        return QStringLiteral("09:00:0%1").arg(n % 10);
    case FieldType::DateTime:
        return QStringLiteral("2024-01-01 09:00:00");
    default:
        return n + 1;
    }
}

// Inserts one row with the given columns set and every other required field filled.
void insertRow(TDatabase& db, const QString& table, const QHash<QString, QVariant>& values, int n = 0) {
    const TableDef* def = FindTableDef(table);
    ASSERT_NE(def, nullptr) << table.toStdString();
    QStringList cols, marks;
    QVariantList binds;
    for (const FieldDef& f : def->fields) {
        QVariant v;
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key().compare(f.name, Qt::CaseInsensitive) == 0) v = it.value();
        if (!v.isValid() && f.required) v = filler(f, n);
        if (!v.isValid()) continue;
        cols << QStringLiteral("\"%1\"").arg(f.name);
        marks << QStringLiteral("?");
        binds << v;
    }
    db.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, cols.join(','), marks.join(',')),
            binds);
}

qint64 countOf(TDatabase& db, const QString& table, const QString& column, const QString& value) {
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(table, column), {value})
        .toLongLong();
}

// Short enough for the narrowest key (TermID, 5 characters).
const QString kOld = QStringLiteral("O'N1");
const QString kNew = QStringLiteral("D'A2");

// For one rule: a master row with the old key and one referring row per linked column.
void seedRule(TDatabase& db, const KeyChangeRule& r) {
    insertRow(db, r.masterTable, {{r.keyField, kOld}});
    // One row per linked table, with all of that table's linked columns on the old key.
    QHash<QString, QHash<QString, QVariant>> perTable;
    for (const LinkedColumn& c : r.updates)
        perTable[c.table].insert(c.column, kOld);
    int n = 0;
    for (auto it = perTable.begin(); it != perTable.end(); ++it)
        insertRow(db, it.key(), it.value(), ++n);
}

// Renames the master row's key through its shared component; the caller scripts the answer.
void renameKey(TDM& dm, const KeyChangeRule& r) {
    TTable& t = *dm.tableComponent(r.masterTable);
    t.open();
    ASSERT_TRUE(t.findKey({kOld}));
    t.edit();
    t.setValue(r.keyField, kNew);
}

class KeyRenameTest : public DataFolderTest, public ::testing::WithParamInterface<QString> {};

} // namespace

TEST_P(KeyRenameTest, AnsweredYesSetsEveryLinkedColumnInOneGo) {
    const KeyChangeRule& r = *KeyChangeRuleFor(GetParam());
    seedRule(dm->DB, r);
    qvtest::PrompterScope p;
    p->answer(BtnYes, r.question);
    renameKey(*dm, r);
    // Nothing is written before the master row is posted.
    for (const LinkedColumn& c : r.updates)
        EXPECT_EQ(countOf(dm->DB, c.table, c.column, kOld), 1) << c.table.toStdString();
    dm->tableComponent(r.masterTable)->post();

    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].caption, "Confirmation");
    EXPECT_EQ(p->boxes()[0].buttons, BtnYesNo);
    EXPECT_EQ(countOf(dm->DB, r.masterTable, r.keyField, kNew), 1);
    for (const LinkedColumn& c : r.updates) {
        SCOPED_TRACE(c.table.toStdString() + "." + c.column.toStdString());
        EXPECT_EQ(countOf(dm->DB, c.table, c.column, kOld), 0);
        EXPECT_EQ(countOf(dm->DB, c.table, c.column, kNew), 1);
    }
}

TEST_P(KeyRenameTest, AnsweredNoRenamesOnlyTheMasterRow) {
    const KeyChangeRule& r = *KeyChangeRuleFor(GetParam());
    seedRule(dm->DB, r);
    qvtest::PrompterScope p;
    p->answer(BtnNo, r.question);
    renameKey(*dm, r);
    dm->tableComponent(r.masterTable)->post();

    EXPECT_EQ(countOf(dm->DB, r.masterTable, r.keyField, kNew), 1);
    for (const LinkedColumn& c : r.updates)
        EXPECT_EQ(countOf(dm->DB, c.table, c.column, kOld), 1) << c.table.toStdString();
}

TEST_P(KeyRenameTest, CancelledEditLeavesEveryReferringRowAsItWas) {
    const KeyChangeRule& r = *KeyChangeRuleFor(GetParam());
    seedRule(dm->DB, r);
    qvtest::PrompterScope p;
    p->answer(BtnYes, r.question);
    renameKey(*dm, r);
    TTable& t = *dm->tableComponent(r.masterTable);
    t.cancel();

    EXPECT_EQ(t.text(r.keyField), kOld);
    EXPECT_EQ(countOf(dm->DB, r.masterTable, r.keyField, kOld), 1);
    for (const LinkedColumn& c : r.updates)
        EXPECT_EQ(countOf(dm->DB, c.table, c.column, kOld), 1) << c.table.toStdString();

    // A later post of the row does not replay the earlier answer.
    t.edit();
    t.post();
    for (const LinkedColumn& c : r.updates)
        EXPECT_EQ(countOf(dm->DB, c.table, c.column, kOld), 1) << c.table.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryRule, KeyRenameTest,
                         ::testing::Values("Classes", "Students", "Terms", "Instructors", "Buildings",
                                           "ClassTypes", "Rooms", "Groups"),
                         [](const auto& info) { return info.param.toStdString(); });

TEST(KeyChangeRules, UpdateOrderAndQuestionsAreTheDocumentedOnes) {
    const KeyChangeRule* c = KeyChangeRuleFor("Classes");
    ASSERT_NE(c, nullptr);
    QStringList order;
    for (const LinkedColumn& l : c->updates)
        order << l.table + "." + l.column;
    EXPECT_EQ(order, QStringList({"Attendance.ClassID", "GradeBook.ClassID", "StudentClasses.Class",
                                  "StudentPreReqs.Class"}));
    EXPECT_EQ(KeyChangeRules().size(), 8);
    EXPECT_EQ(KeyChangeRuleFor("Groups")->question,
              "Do you wish to change this group in all linked tables as well?");
}

// Attendance and GradeBook are updated before StudentClasses; the key violation there must take
// them back too, and leave the master row in edit with its new key for the user to correct.
TEST_F(DataFolderTest, RenameThatViolatesAStudentClassesKeyChangesNoRow) {
    insertRow(dm->DB, "Classes", {{"Class", "C1"}});
    insertRow(dm->DB, "StudentClasses", {{"StudentID", "S1"}, {"Class", "C1"}});
    insertRow(dm->DB, "StudentClasses", {{"StudentID", "S1"}, {"Class", "C9"}}); // C9: no such class
    insertRow(dm->DB, "Attendance", {{"StudentID", "S1"}, {"ClassID", "C1"}});
    insertRow(dm->DB, "GradeBook", {{"StudentID", "S1"}, {"ClassID", "C1"}});
    qvtest::PrompterScope p;
    p->answer(BtnYes, "change this class");
    TTable& t = dm->tblClasses;
    t.open();
    ASSERT_TRUE(t.findKey({"C1"}));
    t.edit();
    t.setValue("Class", "C9");
    try {
        t.post();
        FAIL() << "posted";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), EngineCode::KeyViolation);
        EXPECT_TRUE(e.message().contains("StudentClasses")) << e.message().toStdString();
    }
    EXPECT_EQ(t.state(), TTable::State::Edit);
    EXPECT_EQ(countOf(dm->DB, "Classes", "Class", "C1"), 1);
    EXPECT_EQ(countOf(dm->DB, "Attendance", "ClassID", "C1"), 1);
    EXPECT_EQ(countOf(dm->DB, "GradeBook", "ClassID", "C1"), 1);
    EXPECT_EQ(countOf(dm->DB, "StudentClasses", "Class", "C1"), 1);
    EXPECT_FALSE(dm->DB.inTransaction());

    // Corrected key: asked again, and now it goes through.
    p->answer(BtnYes, "change this class");
    t.setValue("Class", "C2");
    t.post();
    EXPECT_EQ(countOf(dm->DB, "Attendance", "ClassID", "C2"), 1);
    EXPECT_EQ(countOf(dm->DB, "StudentClasses", "Class", "C2"), 1);
}

TEST_F(DataFolderTest, NoQuestionForANewRowOrAKeyNothingRefersTo) {
    // StudentClasses refers to C5 before the class exists; Attendance refers to C3, which no
    // enrollment names (the test table decides).
    insertRow(dm->DB, "StudentClasses", {{"StudentID", "S1"}, {"Class", "C5"}});
    insertRow(dm->DB, "Classes", {{"Class", "C3"}});
    insertRow(dm->DB, "Attendance", {{"StudentID", "S1"}, {"ClassID", "C3"}});
    qvtest::PrompterScope p; // any question fails the test
    addClass("C5");
    TTable& t = dm->tblClasses;
    ASSERT_TRUE(t.findKey({"C3"}));
    t.edit();
    t.setValue("Class", "C4");
    t.post();
    EXPECT_TRUE(p->boxes().isEmpty());
    EXPECT_EQ(countOf(dm->DB, "Attendance", "ClassID", "C3"), 1);
}

TEST_F(DataFolderTest, StudentRenameLeavesWaitingListTranscriptsAndAvailability) {
    const KeyChangeRule& r = *KeyChangeRuleFor("Students");
    seedRule(dm->DB, r);
    insertRow(dm->DB, "WaitingList", {{"StudentID", kOld}});
    insertRow(dm->DB, "Transcripts", {{"StudentID", kOld}});
    insertRow(dm->DB, "Availability", {{"EntityID", kOld}, {"EntityType", 2}});
    qvtest::PrompterScope p;
    p->answer(BtnYes, r.question);
    renameKey(*dm, r);
    dm->tblStudents.post();
    EXPECT_EQ(countOf(dm->DB, "StudentClasses", "StudentID", kNew), 1);
    EXPECT_EQ(countOf(dm->DB, "WaitingList", "StudentID", kOld), 1);
    EXPECT_EQ(countOf(dm->DB, "Transcripts", "StudentID", kOld), 1);
    EXPECT_EQ(countOf(dm->DB, "Availability", "EntityID", kOld), 1);
}

TEST_F(DataFolderTest, DeletingAMasterRowLeavesReferringRowsOnItsKey) {
    insertRow(dm->DB, "Rooms", {{"RoomID", "R1"}});
    addClass("C1", "R1");
    qvtest::PrompterScope p;
    p->setStrict(true); // not even an information box
    TTable& rooms = dm->tblRooms;
    rooms.open();
    ASSERT_TRUE(rooms.findKey({"R1"}));
    rooms.deleteRecord();
    EXPECT_EQ(countOf(dm->DB, "Rooms", "RoomID", "R1"), 0);
    EXPECT_EQ(countOf(dm->DB, "Classes", "Room", "R1"), 1);
}
