#pragma once

// The lists the Class Selector and the schedule search offer a student (or group).

#include <QString>
#include <QStringList>

namespace qv {

class TDM;

// Classes the student may still take beside `enrolled` (the left list as edited), in key
// order: classes the student has stored but were moved out of `enrolled`, then - not with
// group scheduling - every class with a free place, the class type's grade, the student
// available, no clash with an enrolled class, not reserved for administrators (unless the user
// is one), within the filter's term or date, and its prerequisites met unless `override`.
QStringList AvailableClasses(TDM& dm, const QString& student, const QStringList& enrolled, bool override);
// Class types, in key order, not in `desired`, with prerequisites met (unless `override`), of
// which the student has no class, of the student's grade, and that have classes.
QStringList AvailableClassTypes(TDM& dm, const QString& student, const QStringList& desired, bool override);
// The classes of one class type the student could take, tab-separated in the ClassType index
// order; "" when none. Nothing with group scheduling.
QString CandidateClasses(TDM& dm, const QString& classType, const QString& student, bool override);

} // namespace qv
