#pragma once

// The enrollment rules. A student argument is a StudentID or, when scheduling is by groups,
// a Group; StudentClasses.StudentID holds either. Every rule reads the tables as stored at the
// moment of the call; none moves a shared table cursor. Database failures throw EngineError.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qv {

class TDM;

// SchedulingType 1: StudentClasses rows belong to groups.
bool GroupScheduling();
// Any SchedulingType other than 0 lists and grades groups instead of students.
bool ListsGroups();
// The tentative rule: a row written by enrollment is tentative when the user is not an
// administrator and TentativeUserScheduling is set.
bool TentativeEnrollment();

// StudentClasses rows of the class (tentative rows count).
int EnrolledCount(TDM& dm, const QString& cls);
// EnrolledCount of every class that has rows, in one query.
QHash<QString, int> EnrolledCounts(TDM& dm);
// Group scheduling: some row has the class. Otherwise: the class does not exist or its
// EnrolledCount has reached its Capacity.
bool IsClassFull(TDM& dm, const QString& cls);
bool IsStudentInClass(TDM& dm, const QString& student, const QString& cls);
// The student has a class of that class type.
bool HasClassOfType(TDM& dm, const QString& student, const QString& classType);
// True for an empty student or grade; otherwise the Grade of the student's (or group's)
// record, as text, must equal `grade`. A record that does not exist fails.
bool GradeMatches(TDM& dm, const QString& student, const QString& grade);
// Every entry of the comma list has a StudentPreReqs row for the student; an empty list is met.
bool PreReqsMet(TDM& dm, const QString& student, const QString& preReqs);
// True with group scheduling, for an empty student, and for an unknown class or class type;
// otherwise PreReqsMet with the PreReqs of the class type (given, or the class's).
bool ClassPreReqsMet(TDM& dm, const QString& student, const QString& classOrType, bool isType);
bool ClassTypeHasClasses(TDM& dm, const QString& classType);
// The student's non-empty Class values in key order.
QStringList StudentClassList(TDM& dm, const QString& student);

// The entries of a PreReqs list as the rule reads them.
QStringList SplitPreReqs(const QString& preReqs);

} // namespace qv
