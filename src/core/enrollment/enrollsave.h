#pragma once

// Writing enrollments: the Class Selector's Save and the schedule search's enroll step.

#include <QString>
#include <QStringList>

namespace qv {

class TDM;

// The warning that stops saving `classes` for a student, or "" when they may be saved: a class
// the student is not yet in that is full ("<class> is already at maximum capacity."), or two
// classes of the list that clash ("<a> conflicts with <b>."), checked class by class in order.
QString EnrollmentWarning(TDM& dm, const QString& student, const QStringList& classes);

struct EnrollmentSaveResult {
    QStringList saved;    // students whose rows were written
    QStringList failed;   // students rolled back after a database error (message shown)
    bool stopped = false; // a warning (shown) ended the save; later students were not handled
};

// Gives every student, in order, exactly `classes`: after the checks (a warning ends the whole
// save before anything is written for that student), one transaction per student replaces his
// StudentClasses rows and removes his waiting-list rows for the class types he now has. A class
// the student keeps keeps its Paid value; new ones are unpaid; every row written follows the
// tentative rule. A database error rolls that student back, shows its message as a warning and
// the save goes on with the next student. Drop notices go out for committed drops only.
EnrollmentSaveResult SaveEnrollment(TDM& dm, const QStringList& students, const QStringList& classes);

// Enrolls a student in every class of a tab-separated schedule line, in one transaction, and
// removes the matching waiting-list rows. False, with everything rolled back and nothing shown,
// when any row cannot be written (for example a class the student already has).
bool EnrollInSchedule(TDM& dm, const QString& scheduleLine, const QString& student);
// The statements of EnrollInSchedule inside the caller's transaction; throws EngineError.
void WriteScheduleRows(TDM& dm, const QString& scheduleLine, const QString& student);
// Lets the data module's open StudentClasses and WaitingList components re-read their rows after
// statements wrote them.
void RefreshEnrollmentTables(TDM& dm);

} // namespace qv
