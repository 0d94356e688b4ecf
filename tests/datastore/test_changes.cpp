// Change notices: every post and delete through the data module's table components announces
// what changed; a batch announces once; statements run directly announce what they wrote, once
// per operation.
#include "core/datastore/changenotifier.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/linkedrecords.h"
#include "core/enrollment/enrollsave.h"
#include "core/scheduling/autoassign.h"
#include "core/scheduling/placement.h"
#include "core/scheduling/requirements.h"
#include "dsfixture.h"
#include "scriptedprompter.h"

#include <QSignalSpy>

using namespace qv;
using qvtest::DataFolderTest;

namespace {

// Records the notices of the data module, so a test can compare what was announced, and how often,
// after each operation.
class ChangesTest : public DataFolderTest {
protected:
    // One list item stands for one notice, and the kinds within a notice are joined, as in
    // "Classes|Enrollments". Two items therefore mean two notices. The record is emptied on each
    // call, so the next call reports only what came after.
    QStringList heard() {
        QStringList out;
        for (const QList<QVariant>& args : *spy)
            out << ChangeNames(args.at(0).value<DataChanges>());
        spy->clear();
        return out;
    }
    void SetUp() override {
        // The base set-up has to run first, because the spy attaches to the notifier inside dm.
        DataFolderTest::SetUp();
        spy = std::make_unique<QSignalSpy>(&dm->Changes, &TChangeNotifier::changed);
    }
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace

TEST_F(ChangesTest, PostsAndDeletesAnnounceTheirTable) {
    addClass("MATH101");
    EXPECT_EQ(heard(), QStringList{"Classes"});

    struct Case {
        TTable* table;
        QStringList keyFields;
        QVariantList key;
        const char* notice;
    };
    const Case cases[] = {
        {&dm->tblRooms, {"RoomID"}, {"R1"}, "Rooms"},
        {&dm->tblStudents, {"StudentID"}, {"S1"}, "Students"},
        {&dm->tblInstructors, {"InstructorID"}, {"Smith"}, "Instructors"},
        {&dm->tblTerms, {"TermID"}, {"Fall"}, "Other"},
    };
    // Each table goes through a full post and delete, and each step must give exactly one notice.
    // Terms has no kind of its own and is reported as "Other".
    for (const Case& c : cases) {
        TTable& t = *c.table;
        t.open();
        t.append();
        for (int i = 0; i < c.keyFields.size(); ++i)
            t.setValue(c.keyFields[i], c.key[i]);
        // Fills the required text fields that are still empty, so the post is not refused for a
        // missing value. The loop does this from the field definitions, without naming the fields
        // of each table.
        for (const FieldDef& f : t.fieldDefs())
            if (f.required && t.isNull(f.name) && f.type == FieldType::String) t.setValue(f.name, "x");
        t.post();
        EXPECT_EQ(heard(), QStringList{c.notice}) << t.tableName().toStdString();
        // The cursor still stands on the row just posted, so this removes that row.
        t.deleteRecord();
        EXPECT_EQ(heard(), QStringList{c.notice}) << t.tableName().toStdString();
    }

    // A post that fails announces nothing.
    TTable& classes = dm->tblClasses;
    // MATH101 was added at the start, so this post breaks the key and throws. The cancel
    // afterwards takes the table out of its append state.
    classes.append();
    classes.setValue("Class", "MATH101");
    EXPECT_THROW(classes.post(), EngineError);
    classes.cancel();
    EXPECT_TRUE(heard().isEmpty());
}

TEST_F(ChangesTest, DeletingManyRowsAnnouncesOnce) {
    addClass("A");
    addClass("B");
    addClass("C");
    // Drops the notices of the three additions, which would otherwise be counted with the
    // deletion.
    heard();
    dm->DeleteAllRows(dm->tblClasses);
    EXPECT_EQ(heard(), QStringList{"Classes"});
    {
        // Batches nest: the end of the inner one sends nothing, and the end of the outer one sends
        // a single merged notice. The names come out as "Settings|Filter" although Filter was
        // announced first, so their order does not follow the calls.
        NoticeBatch outer(dm->Changes);
        dm->Changes.announce(DataChange::Filter);
        {
            NoticeBatch inner(dm->Changes);
            dm->Changes.announce(DataChange::Settings);
        }
        EXPECT_TRUE(heard().isEmpty());
    }
    EXPECT_EQ(heard(), QStringList{"Settings|Filter"});
}

TEST_F(ChangesTest, StatementsRunDirectlyAnnounceWhatTheyWroteOnce) {
    addClass("MATH");
    addClass("ART");
    dm->DB.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'MATH'), ('S2', 'MATH')");
    heard();
    qvtest::PrompterScope p;

    // The cases run in this order on the same data. The class deletion relies on MATH from the
    // set-up, and the rename below relies on the enrollment in ART from the first case.
    const struct {
        const char* what;
        std::function<void()> run;
        QStringList notices;
    } cases[] = {
        {"enrollments saved for two students",
         [&] {
             SaveEnrollment(*dm, {"S1", "S2"}, {"ART"});
         },
         {"Enrollments|Other"}},
        {"a schedule line enrolled", [&] { EnrollInSchedule(*dm, "MATH", "S3"); }, {"Enrollments|Other"}},
        {"a class deleted with its enrollments",
         [&] {
             RemoveClass(*dm, {ClassRemoval::ClassDeleted, {}}, "MATH");
         },
         {"Classes|Enrollments"}},
        {"classes written from requirements",
         [&] {
             WorkList list;
             for (const char* name : {"GEOA", "GEOB"}) {
                 WorkEntry e;
                 e.name = QString::fromLatin1(name);
                 e.room = "R1";
                 e.days = "Mo";
                 e.start = 9 * 3600000;
                 e.end = 10 * 3600000;
                 list.entries.push_back(e);
             }
             WriteWorkList(*dm, list, nullptr);
         },
         {"Classes"}},
        {"students put into groups",
         [&] {
             // The answer has to be lined up before the call that asks the question.
             p->answer(BtnYes, "reassigned");
             AssignStudentsToGroups(*dm);
         },
         {"Students"}},
    };
    for (const auto& c : cases) {
        c.run();
        EXPECT_EQ(heard(), c.notices) << c.what;
    }
    // The underscore matches exactly one character, so GEOA and GEOB are counted.
    EXPECT_EQ(dm->DB.scalar("SELECT COUNT(*) FROM Classes WHERE Class LIKE 'GEO_'").toInt(), 2);

    // A renamed student key follows into the linked tables; their notices come once the student is
    // posted, after the student's own.
    const KeyChangeRule& rule = *KeyChangeRuleFor("Students");
    // The expected second notice is collected from the rule's own list of linked columns, so it
    // follows the rule when a table is added there. The assertion below makes sure that the list
    // at least covers enrollments.
    DataChanges linked;
    for (const LinkedColumn& col : rule.updates)
        linked |= ChangeOfTable(col.table);
    ASSERT_TRUE(linked & DataChange::Enrollments);
    dm->DB.exec("INSERT INTO Students (StudentID) VALUES ('S1')"); // enrolled in ART above
    TTable& students = dm->tblStudents;
    students.open();
    ASSERT_TRUE(students.findKey({"S1"}));
    p->answer(BtnYes, rule.question);
    students.edit();
    students.setValue("StudentID", "S9");
    students.post();
    // Two list items mean two separate notices, the student's first. The direct insert above is
    // expected to add none.
    EXPECT_EQ(heard(), (QStringList{"Students", ChangeNames(linked)}));
    // MATH and its enrollments were removed above, so the ART row is the one left to carry the new
    // key.
    EXPECT_EQ(dm->DB.scalar("SELECT COUNT(*) FROM StudentClasses WHERE StudentID = 'S9'").toInt(), 1);
}
