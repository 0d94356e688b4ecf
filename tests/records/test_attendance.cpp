// Attendance rows of one instructor and one student: checks, exact matching of the two selectors,
// the key clash, totals, and the narrowing lookups.
#include "core/datastore/engineerror.h"
#include "core/records/attendance.h"
#include "recordsfixture.h"

using namespace qv;

namespace {

// Tests run on dm, the data module that comes with the base fixture. The rows a test saves stay in
// its Attendance table, so the counts below cover the whole table.
class Attendance : public qvtest::RecordsTest {
protected:
    // The note is left empty; a test that needs one sets it on the returned entry.
    static AttendanceEntry entry(const QString& instructor, const QString& student, const QDate& date,
                                 const QString& cls, bool partial = false) {
        return AttendanceEntry{instructor, student, date, cls, QString(), partial};
    }
};

// With both values missing only the student is reported, so the order of the two checks is part of
// the contract.
TEST_F(Attendance, SaveChecksStudentThenDate) {
    EXPECT_EQ(AttendanceEntryProblem(entry("Jones", "", {}, "MATH1")), "You must enter a Student ID before saving.");
    EXPECT_EQ(AttendanceEntryProblem(entry("Jones", "S1", {}, "MATH1")),
              "You must enter an Attendance Date before saving.");
    // 1899-12-30 is a valid QDate and still counts as no date, so asking isValid() alone would not
    // be enough.
    EXPECT_EQ(AttendanceEntryProblem(entry("Jones", "S1", QDate(1899, 12, 30), "MATH1")),
              "You must enter an Attendance Date before saving.");
    EXPECT_EQ(AttendanceEntryProblem(entry("Jones", "S1", QDate(2024, 3, 4), "MATH1")), "");
}

TEST_F(Attendance, RowsMatchBothSelectorsExactlyAndEmptyMatchesEmpty) {
    const QDate mon(2024, 3, 4), tue(2024, 3, 5);
    SaveAttendance(dm, entry("Jones", "S1", mon, "MATH1"), std::nullopt);
    SaveAttendance(dm, entry("Jones", "S1", tue, "MATH1", true), std::nullopt);
    SaveAttendance(dm, entry("Jones", "S1", tue, "ART1", true), std::nullopt); // same day, other class
    // An empty instructor is stored as a value of its own. It is found by asking for "" and does
    // not act as a wildcard, so this row stays out of Jones's list.
    SaveAttendance(dm, entry("", "S1", mon, "ART1"), std::nullopt);
    SaveAttendance(dm, entry("Jones", "S2", mon, "MATH1"), std::nullopt);

    // Rows come by date and then by class: Tuesday's ART1 was saved after MATH1 but stands before
    // it.
    const QList<AttendanceRow> rows = AttendanceRowsOf(dm, "Jones", "S1");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].entry.attendanceDate, mon);
    EXPECT_EQ(rows[1].entry.classID, "ART1");
    // days counts distinct dates, while partialDays counts rows: both partial rows fall on
    // Tuesday, giving 2 days in all and yet 2 partial ones.
    const AttendanceTotals t = TotalsOf(rows);
    EXPECT_EQ(t.records, 3);
    EXPECT_EQ(t.days, 2);
    EXPECT_EQ(t.partialDays, 2);

    const QList<AttendanceRow> noInstructor = AttendanceRowsOf(dm, "", "S1");
    ASSERT_EQ(noInstructor.size(), 1);
    EXPECT_EQ(noInstructor[0].entry.classID, "ART1");
    EXPECT_TRUE(AttendanceRowsOf(dm, "Jones", "").isEmpty());
    EXPECT_TRUE(AttendanceRowsOf(dm, "Jone", "S1").isEmpty());

    // Present is not shown here and keeps its default.
    EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM Attendance WHERE Present = 0").toInt(), 5);
}

TEST_F(Attendance, TheSameStudentDateAndClassCannotBeSavedTwice) {
    const QDate mon(2024, 3, 4);
    const qint64 id = SaveAttendance(dm, entry("Jones", "S1", mon, "MATH1"), std::nullopt);
    try {
        // Another instructor does not make the row different, since the key is student, date and
        // class.
        SaveAttendance(dm, entry("Smith", "S1", mon, "MATH1"), std::nullopt);
        FAIL() << "a second row for the same student, date and class was saved";
    } catch (const EngineError& e) {
        // The code is compared too, so that some other engine failure does not pass for the key
        // clash.
        EXPECT_EQ(e.code(), 9729);
    }
    EXPECT_EQ(dm.DB.scalar("SELECT COUNT(*) FROM Attendance").toInt(), 1);

    // Editing the row itself keeps its key; editing another onto it clashes.
    AttendanceEntry changed = entry("Jones", "S1", mon, "MATH1", true);
    changed.note = "late";
    EXPECT_EQ(SaveAttendance(dm, changed, id), id);
    const qint64 other = SaveAttendance(dm, entry("Jones", "S1", mon.addDays(1), "MATH1"), std::nullopt);
    // The id passed is that of Tuesday's row, so this is an edit that moves it onto Monday. The
    // refusal must leave it as it was, which the date check on the second row confirms.
    EXPECT_THROW(SaveAttendance(dm, entry("Jones", "S1", mon, "MATH1"), other), EngineError);
    EXPECT_EQ(AttendanceRowsOf(dm, "Jones", "S1").value(0).entry.note, "late");
    EXPECT_EQ(AttendanceRowsOf(dm, "Jones", "S1").value(1).entry.attendanceDate, mon.addDays(1));

    EXPECT_TRUE(DeleteAttendance(dm, id));
    // Deleting an id that is already gone reports false and does not throw.
    EXPECT_FALSE(DeleteAttendance(dm, id));
    EXPECT_EQ(AttendanceRowsOf(dm, "Jones", "S1").size(), 1);
}

TEST_F(Attendance, LookupsNarrowByStudentAndByClass) {
    using Rows = QList<QPair<QString, QString>>;
    // Before a student is chosen: every enrollment's class, once per enrolled student.
    EXPECT_EQ(AttendanceClassChoices(dm, ""),
              (Rows{{"ART1", "Drawing"}, {"MATH1", "Algebra"}, {"MATH1", "Algebra"}}));
    EXPECT_EQ(AttendanceClassChoices(dm, "S2"), (Rows{{"MATH1", "Algebra"}}));
    // The quotes belong to the student ID being looked for. Were they read as SQL, the condition
    // would hold for all enrollments.
    EXPECT_TRUE(AttendanceClassChoices(dm, "x' OR '1'='1").isEmpty());
    EXPECT_EQ(AttendanceInstructorChoices(dm, ""), (Rows{{"Jones", "Ann Jones"}, {"Smith", "Bo Smith"}}));
    EXPECT_EQ(AttendanceInstructorChoices(dm, "ART1"), (Rows{{"Smith", "Bo Smith"}}));
    EXPECT_EQ(InstructorIDs(dm), (QStringList{"Jones", "Smith"}));
}

} // namespace
