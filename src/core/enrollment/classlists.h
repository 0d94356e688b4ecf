#pragma once

// The lists the Class Selector and the schedule search offer a student (or group).

#include <QString>
#include <QList>
#include <QStringList>

namespace qv {

class TDM;

// A class the rules leave out of the Class Selector's available list, with why ("Full: 30 of 30
// seats taken", "Clashes with ALG1-F25001", ...): the first reason found, in the order full,
// grade, clash, prerequisites, availability.
struct RefusedClass {
    QString key;
    QString reason;
};

// Classes the student may still take beside `enrolled` (the left list as edited), in key
// order: classes the student has stored but were moved out of `enrolled`, then - not with
// group scheduling - every class with a free place, the class type's grade, the student
// available, no clash with an enrolled class, not reserved for administrators (unless the user
// is one), within the filter's term or date, and its prerequisites met unless `override`.
// With `refused`, also the classes the rules leave out, in key order. Classes outside the
// filter's term or date and those reserved for administrators (for an ordinary user) are never
// offered, so they are not refused either; nothing is refused with group scheduling.
QStringList AvailableClasses(TDM& dm, const QString& student, const QStringList& enrolled, bool override,
                             QList<RefusedClass>* refused = nullptr);

// Class types, in key order, not in `desired`, with prerequisites met (unless `override`), of
// which the student has no class, of the student's grade, and that have classes.
QStringList AvailableClassTypes(TDM& dm, const QString& student, const QStringList& desired, bool override);
// The classes of one class type the student could take, tab-separated in the ClassType index
// order; "" when none. Nothing with group scheduling.
QString CandidateClasses(TDM& dm, const QString& classType, const QString& student, bool override);

} // namespace qv
