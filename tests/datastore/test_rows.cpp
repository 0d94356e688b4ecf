// Single-row work through the table components: defaults, required fields, keys, cursor.
#include "core/common/clock.h"
#include "core/datastore/engineerror.h"
#include "dsfixture.h"

using namespace qv;
using qvtest::DataFolderTest;

namespace {

// Gives the code of the EngineError that f throws, or 0 when f runs to its end, so a comparison
// with 0 asserts success. An exception of another type passes through and fails the test.
int codeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e.code();
    }
    return 0;
}

// An empty result means that nothing was thrown, so a search for a field name in it fails in that
// case too.
QString messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST_F(DataFolderTest, ClassWithoutARequiredFieldIsRejectedNamingTheField) {
    // Each round fills the row and then empties a single field, so the refusal can only come from
    // that field. "Required" is not set here because a new row already has it by default; only the
    // clear() below makes it null.
    for (const char* missing : {"Capacity", "StartTime", "EndTime", "Days", "Required"}) {
        SCOPED_TRACE(missing);
        TTable& t = dm->tblClasses;
        t.open();
        t.append();
        t.setValue("Class", "C1");
        t.setValue("Capacity", 10);
        t.setValue("StartTime", "09:00:00");
        t.setValue("EndTime", "10:00:00");
        t.setValue("Days", "Mo");
        // Has to follow the setValue() calls, or the value would be put back.
        t.clear(QString::fromLatin1(missing));
        try {
            t.post();
            // FAIL() returns from the test, so the fields after this one are not tried.
            FAIL() << "posted";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), EngineCode::RequiredField);
            // The quotes belong to the search text: a message that merely uses the word, which is
            // easy with "Required", does not count.
            EXPECT_TRUE(e.message().contains(QStringLiteral("'%1'").arg(QLatin1String(missing))))
                << e.message().toStdString();
        }
        EXPECT_EQ(t.state(), TTable::State::Insert); // the row is still being edited
        // Drops the refused row so that the next round again starts with an empty table.
        t.cancel();
        EXPECT_TRUE(t.isEmpty());
    }
}

TEST_F(DataFolderTest, DefaultsAreAppliedToNewRows) {
    // The clock is held still so that the default of RequestDate can be compared to the second.
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    TTable& w = dm->tblWaitingList;
    w.open();
    w.append();
    w.setValue("StudentID", "S1");
    w.setValue("ClassType", "Math");
    w.post();
    // Reset ahead of the checks: the date must have been fixed by append() or post(), not worked
    // out when it is read.
    Clock::reset();
    EXPECT_EQ(w.dateTimeValue("RequestDate"), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    EXPECT_EQ(dm->DB.scalar("SELECT RequestDate FROM WaitingList").toString(), "2024-03-05 14:30:15");

    for (TTable* t : {&dm->tblStudents, &dm->tblGroups}) {
        t->open();
        t->append();
        // The two tables have different key fields; the pointer tells which one this round fills.
        t->setValue(t == &dm->tblStudents ? "StudentID" : "Group", "K1");
        t->post();
        EXPECT_EQ(t->intValue("Priority"), 0);
        // Tells a real 0 from a null that might be read as 0.
        EXPECT_FALSE(t->isNull("Priority"));
    }

    addClass("C1");
    EXPECT_TRUE(dm->tblClasses.boolValue("Required"));
    EXPECT_EQ(dm->DB.scalar("SELECT Required FROM Classes").toInt(), 1);

    // Rows added by SQL get the same defaults from the database.
    dm->DB.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES (?, ?)", {"S1", "C1"});
    EXPECT_EQ(dm->DB.scalar("SELECT Paid FROM StudentClasses").toInt(), 0);
    EXPECT_EQ(dm->DB.scalar("SELECT Tentative FROM StudentClasses").toInt(), 0);
}

TEST_F(DataFolderTest, InvoicesAreNumberedByTheEngine) {
    TTable& t = dm->tblAccountsReceivable;
    t.open();
    QList<qlonglong> numbers;
    for (int i = 0; i < 3; ++i) {
        t.append();
        t.setValue("StudentID", "S1");
        t.setValue("Amount", 12.5);
        t.post();
        // The number is read back from the posted row; the test never supplied one.
        numbers << t.intValue("Invoice");
    }
    EXPECT_EQ(numbers, QList<qlonglong>({1, 2, 3}));
    // There is no post() in the lambda: the refusal comes while the row is being edited, not when
    // it is written.
    EXPECT_EQ(codeOf([&] {
                  t.edit();
                  t.setValue("Invoice", 7);
              }),
              EngineCode::InvalidValue);
}

TEST_F(DataFolderTest, DuplicateKeysAreKeyViolations) {
    addClass("C1");
    EXPECT_EQ(codeOf([&] { addClass("C1"); }), EngineCode::KeyViolation);
    // The refused post leaves the new row in the Insert state, so it has to be dropped before the
    // next class is added.
    dm->tblClasses.cancel();
    // Keys compare case-sensitively.
    EXPECT_EQ(codeOf([&] { addClass("c1"); }), 0);

    // An empty part of a key is a value like any other: the slot repeats.
    TTable& ct = dm->tblClassTimes;
    ct.open();
    // Start and end are the same in every call, so the day alone decides whether two slots have
    // equal keys.
    auto addSlot = [&](const QString& day) {
        ct.append();
        ct.setValue("StartTime", QTime(7, 0));
        ct.setValue("EndTime", QTime(7, 30));
        ct.setValue("Day", day);
        ct.post();
    };
    addSlot({});
    EXPECT_EQ(codeOf([&] { addSlot({}); }), EngineCode::KeyViolation);
    ct.cancel();
    EXPECT_EQ(codeOf([&] { addSlot("Mo"); }), 0);
    EXPECT_EQ(codeOf([&] { addSlot("Mo"); }), EngineCode::KeyViolation);
    ct.cancel();
    // Four tries, two refused: one slot without a day and one for "Mo" remain.
    EXPECT_EQ(ct.recordCount(), 2);

    // Changing a key onto another row's key is refused too.
    addClass("C2");
    // The cursor is on the row just added, so this edits C2.
    dm->tblClasses.edit();
    dm->tblClasses.setValue("Class", "C1");
    // setValue() above accepts the taken key; the clash is found only when the row is posted.
    EXPECT_EQ(codeOf([&] { dm->tblClasses.post(); }), EngineCode::KeyViolation);
}

TEST_F(DataFolderTest, ValuesThatDoNotFitAreRefusedWithAMessage) {
    TTable& t = dm->tblClasses;
    t.open();
    t.append();
    // The refusals down to the unknown field come from setValue() itself, on one row that is never
    // posted.
    EXPECT_EQ(codeOf([&] { t.setValue("Capacity", "many"); }), EngineCode::InvalidValue);
    EXPECT_EQ(codeOf([&] { t.setValue("StartTime", "25:00"); }), EngineCode::InvalidValue);
    // 2024 is a leap year, yet February ends on the 29th.
    EXPECT_EQ(codeOf([&] { t.setValue("StartDate", "2024-02-30"); }), EngineCode::InvalidValue);
    EXPECT_TRUE(messageOf([&] { t.setValue("Class", QString(16, 'x')); }).contains("'Class'"));
    EXPECT_EQ(codeOf([&] { t.setValue("NoSuchField", 1); }), EngineCode::General);
    // A refused value leaves the field as it was, here still null.
    EXPECT_TRUE(t.isNull("Capacity"));
    t.cancel();
    // Word fields hold 0..65535.
    dm->tblGroups.open();
    dm->tblGroups.append();
    // Tries the value just below the range, then its upper end, which must be accepted.
    EXPECT_EQ(codeOf([&] { dm->tblGroups.setValue("Capacity", -1); }), EngineCode::InvalidValue);
    EXPECT_EQ(codeOf([&] { dm->tblGroups.setValue("Capacity", 65535); }), 0);
}

TEST_F(DataFolderTest, StoredFormsFollowTheConventions) {
    addClass("C1");
    TTable& t = dm->tblClasses;
    t.edit();
    t.setValue("StartDate", QDate(2024, 9, 2));
    // Milliseconds are written only when there are some: this gives "23:59:59.999", while the
    // start time stays "09:00:00".
    t.setValue("EndTime", QTime(23, 59, 59, 999));
    t.setValue("Color", 0x00FF8040);
    t.setValue("Notes", "");
    t.post();
    TQuery& q = dm->qry;
    // The CASE turns a null into a word, so that the check does not depend on how text() shows a
    // null.
    q.setSql("SELECT StartDate, StartTime, EndTime, Required, Color, Notes, CASE WHEN Notes IS NULL THEN 'null' "
             "ELSE 'text' END AS n FROM Classes");
    q.open();
    EXPECT_EQ(q.text("StartDate"), "2024-09-02");
    EXPECT_EQ(q.text("StartTime"), "09:00:00");
    EXPECT_EQ(q.text("EndTime"), "23:59:59.999");
    EXPECT_EQ(q.value("Required").toInt(), 1);
    EXPECT_EQ(q.intValue("Color"), 0x00FF8040);
    EXPECT_EQ(q.text("n"), "null");
    EXPECT_EQ(t.text("Notes"), "");
    EXPECT_EQ(t.timeValue("EndTime"), QTime(23, 59, 59, 999));
    EXPECT_EQ(q.timeValue("StartTime"), QTime(9, 0));
    EXPECT_EQ(q.dateValue("StartDate"), QDate(2024, 9, 2));
}

TEST_F(DataFolderTest, CursorMovesInIndexOrder) {
    // The rows are added out of key order, so that key order and insertion order give different
    // lists.
    for (auto [c, room, cap, type] :
         std::initializer_list<std::tuple<const char*, const char*, int, const char*>>{
             {"C3", "R2", 30, "Lab"},
             {"C1", "R1", 10, "lab"},
             {"C2", "R2", 20, "Hall"},
             {"C4", "R3", 40, "LAB"}})
        addClass(c, room, cap, type);
    TTable& t = dm->tblClasses;
    // Walks the current index and range from the first row and leaves the cursor on the last one.
    // With no rows first() is false and the list stays empty.
    auto order = [&] {
        QStringList out;
        for (bool ok = t.first(); ok; ok = t.next())
            out << t.text("Class");
        return out;
    };
    EXPECT_EQ(order(), QStringList({"C1", "C2", "C3", "C4"}));
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.text("Class"), "C4"); // stays on the last row
    EXPECT_FALSE(t.next());

    t.setIndexName("RoomTypeCapacityDESC");
    // Both fields descending, text compared case-sensitively: "lab" > "Lab" > "LAB" > "Hall".
    EXPECT_EQ(order(), QStringList({"C1", "C3", "C4", "C2"}));

    // The case-insensitive index finds "Lab", "lab" and "LAB" alike.
    t.setIndexName("RoomType");
    // No row holds this spelling, so an exact comparison would find nothing.
    ASSERT_TRUE(t.findKey({"LaB"}));
    t.setRange({"lab"});
    EXPECT_EQ(t.recordCount(), 3);
    t.cancelRange();
    EXPECT_EQ(t.recordCount(), 4);

    t.setIndexName("Room");
    t.setRange({"R2"});
    EXPECT_EQ(order(), QStringList({"C3", "C2"})); // equal keys: in the order the rows were added
    t.cancelRange();

    t.setIndexName("");
    ASSERT_TRUE(t.last());
    EXPECT_EQ(t.text("Class"), "C4");
    ASSERT_TRUE(t.prior());
    // By key C3 comes before C4; by Room it would be C2, the R2 row added last. This shows that
    // the index really changed.
    EXPECT_EQ(t.text("Class"), "C3");
    // "C25" sorts between "C2" and "C3", and the search stops at the first key that is not
    // smaller.
    ASSERT_TRUE(t.findNearest({"C25"}));
    EXPECT_EQ(t.text("Class"), "C3");
    EXPECT_FALSE(t.findKey({"C9"}));
    EXPECT_EQ(t.text("Class"), "C3"); // a failed search leaves the cursor
    // locate() takes a field that is not in the current index.
    ASSERT_TRUE(t.locate("Capacity", 20));
    EXPECT_EQ(t.text("Class"), "C2");
}

TEST_F(DataFolderTest, DeleteMovesToTheFollowingRow) {
    for (const char* c : {"A", "B", "C"})
        addClass(c);
    TTable& t = dm->tblClasses;
    ASSERT_TRUE(t.findKey({"B"}));
    t.deleteRecord();
    EXPECT_EQ(t.text("Class"), "C");
    t.deleteRecord();
    EXPECT_EQ(t.text("Class"), "A"); // no following row: the previous one
    t.deleteRecord();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof() && t.bof());
    EXPECT_FALSE(t.hasRow());
    // With no row left, deleting is an error and not a silent no-op.
    EXPECT_EQ(codeOf([&] { t.deleteRecord(); }), EngineCode::General);
    EXPECT_EQ(t.text("Class"), "");
}

TEST_F(DataFolderTest, HooksSeeTheEdit) {
    addClass("C1");
    TTable& t = dm->tblClasses;
    QStringList seen;
    // The hook runs after the new value is in place: text() gives C9, while the previous value and
    // oldValue() still give C1.
    t.addFieldChange("Class", [&](TTable& tt, const QString& field, const QVariant& previous) {
        seen << QStringLiteral("%1:%2>%3 old=%4 edit=%5")
                    .arg(field, previous.toString(), tt.text(field), tt.oldValue(field).toString())
                    .arg(tt.state() == TTable::State::Edit);
    });
    // An exception thrown here stops the post and reaches the caller. The row stays in edit, so
    // Room can be corrected and posted again below.
    t.addBeforePost([&](TTable& tt) {
        if (tt.text("Room") == "X") throw EngineError(EngineCode::General, "room X is closed");
    });
    // Runs while the row is still there, so its key can be read.
    t.addBeforeDelete([&](TTable& tt) { seen << "delete " + tt.text("Class"); });
    t.edit();
    t.setValue("Class", "C1"); // unchanged: no call
    t.setValue("Class", "C9");
    t.setValue("Room", "X");
    EXPECT_EQ(codeOf([&] { t.post(); }), EngineCode::General);
    t.setValue("Room", "Y");
    t.post();
    t.deleteRecord();
    EXPECT_EQ(seen, QStringList({"Class:C1>C9 old=C1 edit=1", "delete C9"}));
}

TEST_F(DataFolderTest, AKeyWithASingleQuoteWorksEverywhere) {
    const QString key = "O'Brien's \"A\"";
    TTable& s = dm->tblStudents;
    s.open();
    s.append();
    s.setValue("StudentID", "S'1");
    s.setValue("Name", key);
    s.post();
    s.setIndexName("Name");
    ASSERT_TRUE(s.findKey({key}));
    // The range goes through the same quoted text as the search, but by its own call.
    s.setRange({key});
    EXPECT_EQ(s.recordCount(), 1);
    s.cancelRange();
    s.setIndexName("");
    ASSERT_TRUE(s.findKey({"S'1"}));
    s.edit();
    // The doubled quote must be stored as typed. Were it taken for an escape, the key would come
    // back as S'2' and the search below would miss it.
    s.setValue("StudentID", "S''2'");
    s.post();
    EXPECT_TRUE(s.findKey({"S''2'"}));
    dm->qry.setSql("SELECT StudentID FROM Students WHERE Name = :n");
    // The parameter is named without the colon it has in the SQL.
    dm->qry.bindValue("n", key);
    dm->qry.open();
    ASSERT_EQ(dm->qry.recordCount(), 1);
    EXPECT_EQ(dm->qry.text("StudentID"), "S''2'");
    s.deleteRecord();
    EXPECT_TRUE(s.isEmpty());
}

TEST_F(DataFolderTest, ScheduleTableLivesInMemory) {
    dm->CreateScheduleTable();
    TTable& t = dm->tblScheduleTmp;
    ASSERT_TRUE(t.active());
    t.append();
    t.setValue("Key", "k");
    EXPECT_EQ(codeOf([&] { t.post(); }), EngineCode::RequiredField);
    // The refused row is still being edited, so filling in the times is enough for the second
    // post.
    t.setValue("StartTime", "8:00 AM");
    t.setValue("EndTime", "9:00 AM");
    t.setValue("Mo", "Math");
    t.post();
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_FALSE(dm->DB.tableExists("Schedule")); // never in the data folder
    dm->CreateScheduleTable();                    // rebuilt empty
    EXPECT_TRUE(dm->tblScheduleTmp.isEmpty());
    // Dropping both closes the component and removes the table from the Memory database.
    dm->DropScheduleTable();
    EXPECT_FALSE(dm->tblScheduleTmp.active());
    EXPECT_FALSE(dm->Memory.tableExists("Schedule"));
}

TEST_F(DataFolderTest, ClosedTablesAndQueriesSayso) {
    EXPECT_EQ(codeOf([&] { dm->tblRooms.first(); }), EngineCode::TableNotOpen);
    EXPECT_EQ(codeOf([&] { dm->tblRooms.text("RoomID"); }), EngineCode::TableNotOpen);
    // Setting bad SQL raises nothing; the error comes with open(). The same holds for the unknown
    // table name below, which has a code of its own, NotFound.
    dm->qry.setSql("SELEKT nonsense");
    EXPECT_EQ(codeOf([&] { dm->qry.open(); }), EngineCode::SqlError);
    dm->tbl.setTableName("NoSuchTable");
    EXPECT_EQ(codeOf([&] { dm->tbl.open(); }), EngineCode::NotFound);
}
