#pragma once

// What the schedule filter dialog offers and checks, read from the stored tables.

#include <QDate>
#include <QStringList>

namespace qv {

class TDM;
class TSchedule;

// The keys the dialog lists, each in key order.
struct FilterChoices {
    QStringList classes;
    QStringList rooms;
    QStringList students; // students, or groups when `groups`
    QStringList instructors;
    QStringList terms;
};

// Students, or every group when scheduling groups. An ordinary user (security on, not an
// administrator) sees only the student whose key is their login (none when there is no such
// student); the group list is never limited.
QStringList StudentChoices(TDM& dm, bool groups, bool ordinaryUser, const QString& loginId);
FilterChoices LoadFilterChoices(TDM& dm, bool groups, bool ordinaryUser, const QString& loginId);
// Every class type, in key order.
QStringList ClassTypeChoices(TDM& dm);

// The Term of a class; "" for an empty key or no such class.
QString TermOfClassKey(TDM& dm, const QString& cls);

// Whether the database accepts a typed condition on the Classes table as the views apply it
// (FilterWhere: one parenthesised unit). The condition runs as typed: filtering by one's own
// SQL is the point of the field. An ordinary user's runs on his own classes only
// (ClassesForCondition).
bool IsValidFilterSql(TDM& dm, const QString& condition);

// The values of the schedule filter dialog.
struct FilterValues {
    QString cls, room, student, instructor, term, sql;
    QDate date;
    int dateFilterType = 0;
};
// Stores the values into the filter and builds its expression from the first key given.
void ApplyFilterValues(TSchedule& schedule, const FilterValues& values);

} // namespace qv
