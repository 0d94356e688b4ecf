// Change notices: every post and delete through the data module's table components announces
// what changed; a batch announces once.
#include "core/datastore/changenotifier.h"
#include "core/datastore/engineerror.h"
#include "dsfixture.h"

#include <QSignalSpy>

using namespace qv;
using qvtest::DataFolderTest;

namespace {

class ChangesTest : public DataFolderTest {
protected:
    QStringList heard() {
        QStringList out;
        for (const QList<QVariant>& args : *spy)
            out << ChangeNames(args.at(0).value<DataChanges>());
        spy->clear();
        return out;
    }
    void SetUp() override {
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
    for (const Case& c : cases) {
        TTable& t = *c.table;
        t.open();
        t.append();
        for (int i = 0; i < c.keyFields.size(); ++i)
            t.setValue(c.keyFields[i], c.key[i]);
        for (const FieldDef& f : t.fieldDefs())
            if (f.required && t.isNull(f.name) && f.type == FieldType::String) t.setValue(f.name, "x");
        t.post();
        EXPECT_EQ(heard(), QStringList{c.notice}) << t.tableName().toStdString();
        t.deleteRecord();
        EXPECT_EQ(heard(), QStringList{c.notice}) << t.tableName().toStdString();
    }

    // A post that fails announces nothing.
    TTable& classes = dm->tblClasses;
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
    heard();
    dm->DeleteAllRows(dm->tblClasses);
    EXPECT_EQ(heard(), QStringList{"Classes"});
    {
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
