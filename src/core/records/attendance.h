#pragma once

// The Attendance rows as the Attendance Entry Screen keeps them: the rows of one instructor and
// one student, the checks before saving, the lookups of classes and instructors, and the totals
// shown under the grid.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class TDM;

struct AttendanceEntry {
    QString instructorID, studentID;
    QDate attendanceDate; // invalid (or day 0, 1899-12-30) for none
    QString classID, note;
    bool partialDay = false;
};

// "You must enter a Student ID before saving.", "You must enter an Attendance Date before
// saving." or "" when the entry may be saved. English; callers translate.
QString AttendanceEntryProblem(const AttendanceEntry& entry);

// Stores the entry in the row `rowId` (a new row when none; Present keeps its default) and
// returns the row's identity. Throws EngineError when it cannot be written (the same student,
// date and class recorded already); nothing is stored then.
qint64 SaveAttendance(TDM& dm, const AttendanceEntry& entry, std::optional<qint64> rowId);
bool DeleteAttendance(TDM& dm, qint64 rowId);

struct AttendanceRow {
    qint64 rowId = -1;
    AttendanceEntry entry;
};
// The rows whose InstructorID and StudentID equal the two values exactly (an empty value matches
// only rows with that field empty), by date and class.
QList<AttendanceRow> AttendanceRowsOf(TDM& dm, const QString& instructorID, const QString& studentID);

struct AttendanceTotals {
    int records = 0, days = 0, partialDays = 0;
};
AttendanceTotals TotalsOf(const QList<AttendanceRow>& rows);

// Lookup rows (key, text). Classes of the enrollments (one per enrolled student, or only the
// student's when one is given), with their descriptions.
QList<QPair<QString, QString>> AttendanceClassChoices(TDM& dm, const QString& studentID);
// Instructors of classes (one per class, or only the class's when one is given), with names.
QList<QPair<QString, QString>> AttendanceInstructorChoices(TDM& dm, const QString& classID);
// Every InstructorID, in key order.
QStringList InstructorIDs(TDM& dm);

} // namespace qv
