/*
 * Keeps attendance records by two routes: saving and deleting work on the shared table component
 * dm.tblAttendance, while listings and lookups run queries of their own on dm.DB. Both writers
 * first clear what limits the shared table, so a row is looked up by its identity whatever was set
 * on it before. The identity that a save returns, or that a listed row carries, is what a later
 * save or delete takes to find the row again. Saving does not run the entry check itself, so
 * callers do that first.
 */
#include "core/records/attendance.h"

#include "core/datastore/datamodule.h"

#include <QSet>

namespace qv {

namespace {

// Empty text is written as NULL, which is what the IS NULL conditions of AttendanceRowsOf look
// for.
QVariant orNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Both forms of "no date" are treated alike: the entry check refuses them and SaveAttendance
// writes NULL for them.
bool hasDate(const QDate& d) {
    return d.isValid() && d != QDate(1899, 12, 30);
}

// This is the shared table itself, so a range, filter or index name set on it earlier is gone
// after a save or delete.
TTable& openAttendance(TDM& dm) {
    TTable& t = dm.tblAttendance;
    if (!t.active()) t.open();
    t.cancelRange();
    t.setFilter({});
    t.setIndexName({});
    return t;
}

// A lookup statement, limited to the rows whose column equals the value when one is given.
QList<QPair<QString, QString>> narrowed(TDM& dm, const QString& select, const QString& column, const QString& value,
                                        const QString& order) {
    QList<QPair<QString, QString>> rows;
    // The column and order go into the statement text and must come from code; only the value is
    // bound. The placeholder exists only for a non-empty value, so the bind below has to keep the
    // same condition.
    TQuery q(dm.DB, select + (value.isEmpty() ? QString() : QStringLiteral(" WHERE %1 = ?").arg(column)) +
                        QStringLiteral(" ORDER BY ") + order);
    if (!value.isEmpty()) q.addBindValue(value);
    q.open();
    for (bool ok = q.first(); ok; ok = q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

} // namespace

QString AttendanceEntryProblem(const AttendanceEntry& e) {
    if (e.studentID.isEmpty()) return QStringLiteral("You must enter a Student ID before saving.");
    if (!hasDate(e.attendanceDate)) return QStringLiteral("You must enter an Attendance Date before saving.");
    return {};
}

qint64 SaveAttendance(TDM& dm, const AttendanceEntry& e, std::optional<qint64> rowId) {
    TTable& t = openAttendance(dm);
    // An identity that is no longer found leads to a new row, so the returned identity can differ
    // from the one passed in.
    if (rowId && t.gotoRowId(*rowId))
        t.edit();
    else
        t.append();
    try {
        t.setValue(QStringLiteral("InstructorID"), orNull(e.instructorID));
        t.setValue(QStringLiteral("StudentID"), orNull(e.studentID));
        t.setValue(QStringLiteral("AttendanceDate"), hasDate(e.attendanceDate) ? QVariant(e.attendanceDate) : QVariant());
        t.setValue(QStringLiteral("ClassID"), orNull(e.classID));
        t.setValue(QStringLiteral("Note"), orNull(e.note));
        t.setValue(QStringLiteral("PartialDay"), e.partialDay);
        t.post();
    } catch (...) {
        // A refused value or post must not leave the shared table in the middle of an edit; the
        // original exception still reaches the caller.
        t.cancel();
        throw;
    }
    return t.rowId();
}

bool DeleteAttendance(TDM& dm, qint64 rowId) {
    TTable& t = openAttendance(dm);
    if (!t.gotoRowId(rowId)) return false;
    t.deleteRecord();
    return true;
}

QList<AttendanceRow> AttendanceRowsOf(TDM& dm, const QString& instructorID, const QString& studentID) {
    QList<AttendanceRow> rows;
    // A database without the table gives an empty list instead of a failing query.
    if (!dm.DB.tableExists(QStringLiteral("Attendance"))) return rows;
    const QString id = dm.DB.dialect().rowId();
    QString sql = QStringLiteral("SELECT %1, InstructorID, StudentID, AttendanceDate, ClassID, Note, PartialDay "
                                 "FROM Attendance WHERE ")
                      .arg(id);
    QVariantList binds;
    // In SQL "= NULL" matches nothing, so an empty value needs IS NULL and takes no bind. With no
    // instructor and student S1 the condition is "InstructorID IS NULL AND StudentID = ?" with one
    // value; binds are added in placeholder order.
    sql += instructorID.isEmpty() ? QStringLiteral("InstructorID IS NULL") : QStringLiteral("InstructorID = ?");
    if (!instructorID.isEmpty()) binds << instructorID;
    sql += studentID.isEmpty() ? QStringLiteral(" AND StudentID IS NULL") : QStringLiteral(" AND StudentID = ?");
    if (!studentID.isEmpty()) binds << studentID;
    sql += QStringLiteral(" ORDER BY AttendanceDate, ClassID");
    TQuery q(dm.DB, sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    q.open();
    for (bool ok = q.first(); ok; ok = q.next()) {
        AttendanceRow r;
        r.rowId = q.value(0).toLongLong();
        r.entry.instructorID = q.text(QStringLiteral("InstructorID"));
        r.entry.studentID = q.text(QStringLiteral("StudentID"));
        r.entry.attendanceDate = q.dateValue(QStringLiteral("AttendanceDate"));
        r.entry.classID = q.text(QStringLiteral("ClassID"));
        r.entry.note = q.text(QStringLiteral("Note"));
        r.entry.partialDay = q.boolValue(QStringLiteral("PartialDay"));
        rows << r;
    }
    return rows;
}

AttendanceTotals TotalsOf(const QList<AttendanceRow>& rows) {
    AttendanceTotals t;
    QSet<QDate> days;
    for (const AttendanceRow& r : rows) {
        ++t.records;
        // The set counts each date once: two rows on one day and a third without a date give 3
        // records but 1 day.
        if (r.entry.attendanceDate.isValid()) days.insert(r.entry.attendanceDate);
        if (r.entry.partialDay) ++t.partialDays;
    }
    t.days = int(days.size());
    return t;
}

// The inner join drops enrollments whose class has no row in Classes.
QList<QPair<QString, QString>> AttendanceClassChoices(TDM& dm, const QString& studentID) {
    return narrowed(dm, QStringLiteral("SELECT SC.Class, Description FROM Classes C JOIN StudentClasses SC ON(C.Class=SC.Class)"),
                    QStringLiteral("SC.StudentID"), studentID, QStringLiteral("SC.Class"));
}

// Instructors without a class do not appear here; InstructorIDs lists them too.
QList<QPair<QString, QString>> AttendanceInstructorChoices(TDM& dm, const QString& classID) {
    return narrowed(dm, QStringLiteral("SELECT InstructorID,Name FROM Instructors I JOIN Classes C ON(C.Instructor=I.InstructorID)"),
                    QStringLiteral("C.Class"), classID, QStringLiteral("InstructorID"));
}

QStringList InstructorIDs(TDM& dm) {
    QStringList ids;
    TQuery q(dm.DB, QStringLiteral("SELECT InstructorID FROM Instructors ORDER BY InstructorID"));
    q.open();
    for (bool ok = q.first(); ok; ok = q.next())
        ids << q.value(0).toString();
    return ids;
}

} // namespace qv
