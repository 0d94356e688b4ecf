// The labels shown beside the keys of the windows' lists: what each kind of key shows, that a
// list costs one query however long it is, and the form type-to-search compares.
#include "core/scheduling/keylabels.h"
#include "testengine.h"
#include "enrollfixture.h"
#include "statementtrace.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Holds one small set of rows for the label tests, with NULLs placed where a label has to leave a
// part out.
class KeyLabelsTest : public qvtest::EnrollTest {
protected:
    void SetUp() override {
        EnrollTest::SetUp();
        // S3 has a row but no name, which must give the same result as a key without a row: no
        // label.
        sql("INSERT INTO Students (StudentID, Name, \"Group\") VALUES ('S1', 'María García', 'G9'), "
            "('S2', 'Tom O''Neil', 'G9'), ('S3', NULL, NULL)");
        sql("INSERT INTO Groups (\"Group\", Grade, Priority) VALUES ('G9', 9, 0), ('G0', NULL, 0)");
        sql("INSERT INTO Instructors (InstructorID, Name) VALUES ('JON', 'Ann Jones')");
        sql("INSERT INTO Rooms (RoomID, Description, Capacity) VALUES ('R1', 'Main hall', 30), "
            "('R2', 'Lab', NULL)");
        sql("INSERT INTO ClassTypes (ClassType, Description) VALUES ('ALG', 'Algebra I')");
        sql("INSERT INTO Terms (TermID, Description) VALUES ('F25', 'Fall 2025')");
        // Three seats and the two enrollments below leave one free, the "1 free" expected of
        // ClassWithSeats.
        sql("INSERT INTO Classes (Class, ClassType, Description, Days, StartTime, EndTime, Capacity) VALUES "
            "('ALG1', 'ALG', 'Algebra I', 'Tu,Th', '09:00:00', '10:15:00', 3)");
        enroll("S1", "ALG1");
        enroll("S2", "ALG1");
    }
};

TEST_F(KeyLabelsTest, EachKindShowsWhatAnOfficeReadsAndKeysWithoutRowsHaveNone) {
    cfg->Is24Hour = true;
    // Keys missing from expected must be missing from the result too, since the whole hash is
    // compared. G0 has no grade and R2 no capacity, so their labels consist of the remaining part.
    const struct {
        LabelKind kind;
        QStringList keys;
        QHash<QString, QString> expected;
    } cases[] = {
        {LabelKind::Student, {"S1", "S2", "S3", "nobody"}, {{"S1", "María García"}, {"S2", "Tom O'Neil"}}},
        {LabelKind::Group, {"G9", "G0"}, {{"G9", "grade 9, 2 members"}, {"G0", "0 members"}}},
        {LabelKind::Instructor, {"JON"}, {{"JON", "Ann Jones"}}},
        {LabelKind::Room, {"R1", "R2"}, {{"R1", "Main hall, 30 seats"}, {"R2", "Lab"}}},
        {LabelKind::Class, {"ALG1"}, {{"ALG1", "Algebra I, Tu,Th 09:00–10:15"}}},
        {LabelKind::ClassWithSeats, {"ALG1"}, {{"ALG1", "Algebra I, Tu,Th 09:00–10:15, 1 free"}}},
        {LabelKind::ClassType, {"ALG"}, {{"ALG", "Algebra I"}}},
        {LabelKind::Term, {"F25"}, {{"F25", "Fall 2025"}}},
        {LabelKind::Student, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.join(',').toStdString());
        EXPECT_EQ(KeyLabels(*dm, c.kind, c.keys), c.expected);
    }
    // The time format is read on each call, so changing the setting alters the next label without
    // any reload.
    cfg->Is24Hour = false;
    EXPECT_EQ(KeyLabels(*dm, LabelKind::Class, {"ALG1"}).value("ALG1"), "Algebra I, Tu,Th 9:00 AM–10:15 AM");
}

TEST_F(KeyLabelsTest, AFullClassShowsNoFreeSeatsNeverANegativeCount) {
    // Four enrollments against three seats would give -1, which must be shown as 0.
    enroll("S3", "ALG1");
    enroll("S4", "ALG1"); // over capacity, as an administrator may leave it
    EXPECT_EQ(KeyLabels(*dm, LabelKind::ClassWithSeats, {"ALG1"}).value("ALG1"),
              "Algebra I, Tu,Th 09:00–10:15, 0 free");
}

TEST_F(KeyLabelsTest, AListOfAnyLengthIsOneQuery) {
    QV_FILE_ENGINE_ONLY(); // counts statements through the embedded engine's trace
    // Short lists ask for their keys, long ones read the table: either way one statement, and a key
    // with quotes or SQL in it is only ever a bound value.
    TransactionGuard tx(dm->DB);
    QStringList many;
    // The rows go in under one transaction, committed before a trace is attached, so none of these
    // statements is counted.
    for (int i = 0; i < 5000; ++i) {
        // Numbers are padded to five digits: 4999 becomes X04999, the key looked up below.
        const QString id = QStringLiteral("X%1").arg(i, 5, 10, QLatin1Char('0'));
        sql("INSERT INTO Students (StudentID, Name) VALUES (?, ?)", {id, QStringLiteral("Name %1").arg(i)});
        many << id;
    }
    tx.commit();
    // Pasted into the SQL text, this key would make the condition true for every row; as a bound
    // value it matches no student.
    const QString odd = QStringLiteral("x' OR '1'='1");
    for (const QStringList& keys : {QStringList{"S1", odd}, many}) {
        // A new trace for each list starts the count again, so the short and the long list are
        // each held to one statement.
        qvtest::StatementTrace trace(dm->DB);
        ASSERT_TRUE(trace.attached());
        const auto labels = KeyLabels(*dm, LabelKind::Student, keys);
        EXPECT_EQ(trace.statements().size(), 1) << trace.statements().join('\n').toStdString();
        EXPECT_FALSE(labels.contains(odd));
        // In the short list only S1 has a row, hence exactly one label.
        if (keys.size() > 2) {
            EXPECT_EQ(labels.value("X04999"), "Name 4999");
        } else {
            EXPECT_EQ(labels.size(), 1);
        }
    }
}

TEST(KeyLabelText, LabelledKeyAndSearchForm) {
    EXPECT_EQ(LabelledKey("S1", "María García"), "S1 — María García");
    // Without a label the key stands alone, with no dash left behind.
    EXPECT_EQ(LabelledKey("S1", ""), "S1");
    EXPECT_EQ(SearchForm("María GARCÍA"), "maria garcia");
    // Both sides pass through SearchForm, so this requires equal results without fixing what Æ and
    // ø turn into.
    EXPECT_EQ(SearchForm("Ærøskøbing Çelik"), SearchForm("ærøskøbing celik"));
    // Type-to-search looks for the typed text anywhere in the labelled key, so both must be
    // brought to the same form first.
    EXPECT_TRUE(SearchForm("S000123 — José Núñez").contains(SearchForm("NUNEZ")));
}

} // namespace
