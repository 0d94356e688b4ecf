// The grade book's range, the report card's statement, the grade rule and the student selector's
// keys for administrators and ordinary users.
#include "core/common/conversionerror.h"
#include "core/datastore/query.h"
#include "core/records/recordstudents.h"
#include "core/reports/reportdata.h"
#include "recordsfixture.h"

using namespace qv;

namespace {

class GradeBook : public qvtest::RecordsTest {
protected:
    // An invalid date is stored as NULL, which gives the tests a grade without a date. The letter
    // is fixed because no test here depends on it.
    void grade(const QString& student, const QString& cls, const QDate& date, double percent) {
        dm.DB.exec("INSERT INTO GradeBook (StudentID, ClassID, GradeDate, PercentGrade, LetterGrade) "
                   "VALUES (?, ?, ?, ?, 'B')",
                   {student, cls, date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(), percent});
    }
    // Walks the live table, so it sees just the rows of the range in force and leaves the cursor
    // past the last one.
    QStringList shownClasses() {
        QStringList out;
        for (bool ok = dm.tblGradeBook.first(); ok; ok = dm.tblGradeBook.next())
            out << dm.tblGradeBook.text("ClassID");
        return out;
    }
};

TEST_F(GradeBook, GridShowsEntriesUpToAYearAheadWhileTheReportCardShowsAll) {
    const QDate today = Clock::today();
    grade("S1", "A", today.addDays(-30), 81);
    // The limit is inclusive: day 365 is still shown and day 366 is the first one hidden. Class E,
    // which has no date, lies inside the range as well.
    grade("S1", "B", today.addDays(365), 82);
    grade("S1", "C", today.addDays(366), 83);
    grade("S1", "D", today.addYears(2), 84);
    grade("S1", "E", {}, 85);
    grade("S2", "F", today, 86);

    ShowGradeBookOf(dm, "S1", today);
    EXPECT_EQ(shownClasses(), (QStringList{"A", "B", "E"}));
    ShowGradeBookOf(dm, "S2", today);
    EXPECT_EQ(shownClasses(), (QStringList{"F"}));
    // Without the range the table shows both students again: five rows of S1 and one of S2.
    ClearGradeBookRange(dm);
    EXPECT_EQ(shownClasses().size(), 6);

    TQuery q(dm.DB, ReportCardStatement("S1"));
    q.open();
    EXPECT_EQ(q.recordCount(), 5); // the card has no date limit
    QStringList classes;
    for (bool ok = q.first(); ok; ok = q.next()) {
        EXPECT_EQ(q.text("Name"), "Name of S1");
        EXPECT_EQ(q.text("StudentID"), "S1");
        classes << q.text("ClassID");
    }
    EXPECT_TRUE(classes.contains("D"));
}

// G7 has a grade row but no row in Students, and the statement returns only grades whose ID
// belongs to a student.
TEST_F(GradeBook, ReportCardOfAGroupThatIsNoStudentIsEmpty) {
    dm.DB.exec("INSERT INTO Groups (\"Group\", Priority) VALUES ('G7', 0)");
    grade("G7", "A", Clock::today(), 90);
    TQuery q(dm.DB, ReportCardStatement("G7"));
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_TRUE(ReportCardPath().endsWith("frReportCard.fr3"));
}

TEST_F(GradeBook, NegativePercentGradeIsRefusedAndTheRowStaysInEdit) {
    grade("S1", "A", Clock::today(), 70);
    ShowGradeBookOf(dm, "S1", Clock::today());
    TTable& t = dm.tblGradeBook;
    t.edit();
    // Setting the value is accepted; the check comes in post(). Since the row stays in edit, the
    // value can be corrected and posted without a second edit(). Zero passes, so only values below
    // it are refused.
    t.setValue("PercentGrade", -5.0);
    EXPECT_THROW(t.post(), ConversionError);
    EXPECT_EQ(t.state(), TTable::State::Edit);
    t.setValue("PercentGrade", 0.0);
    t.post();
    EXPECT_EQ(dm.DB.scalar("SELECT PercentGrade FROM GradeBook").toDouble(), 0.0);
}

TEST_F(GradeBook, SelectorOffersEveryKeyToAnAdministratorAndOnlyHisOwnToAUser) {
    // Adds T00 to T29 to the two students already there, 32 in all. Only T07 has a name that
    // differs, so a search by name can find just that one.
    for (int i = 0; i < 30; ++i)
        dm.DB.exec("INSERT INTO Students (StudentID, Name) VALUES (?, ?)",
                   {QString("T%1").arg(i, 2, 10, QChar('0')), i == 7 ? "Zoë 100%" : "Other"});
    EXPECT_EQ(SelectorKeyCount(dm, false), 32);
    // The limit cuts the sorted list, so the first three keys remain.
    EXPECT_EQ(SelectorKeys(dm, false, "", 3), (QStringList{"S1", "S2", "T00"}));
    // The search text is looked for in the name too, without regard to case, even for a letter
    // outside ASCII.
    EXPECT_EQ(SelectorKeys(dm, false, "zoë"), (QStringList{"T07"}));
    EXPECT_EQ(SelectorKeys(dm, false, "100%"), (QStringList{"T07"}));
    // As a LIKE wildcard the underscore would match all 32 students; taken literally it matches
    // none.
    EXPECT_EQ(SelectorKeys(dm, false, "_").size(), 0);
    EXPECT_TRUE(IsSelectorKey(dm, false, "T29"));
    EXPECT_FALSE(IsSelectorKey(dm, false, "T30"));

    loginAs("S2");
    EXPECT_EQ(SelectorKeyCount(dm, false), 1);
    // For an ordinary user the search text is not applied: "T" matches neither S2 nor its name,
    // yet the user's own key is returned.
    EXPECT_EQ(SelectorKeys(dm, false, "T", 10), (QStringList{"S2"}));
    EXPECT_TRUE(IsSelectorKey(dm, false, "S2"));
    EXPECT_FALSE(IsSelectorKey(dm, false, "S1")); // exists, but is not his
}

} // namespace
