#pragma once

// Filling the schedule grid (schedulegrid.h) with the classes of a filter.
//
// The filter text decides how classes are found (compared without regard to case):
// - "Name=" 'x': the classes of the student named x (found through the Students "Name" index);
// - "StudentID" "=" 'x' (blanks around "=" or not) or "Group=" 'x': the classes of the
//   StudentClasses rows of the student or group x, in their index order;
// - anything else is a condition on the Classes table, whose classes are placed in key order.
//   A condition the database rejects fills the column without any filter.
// Only classes that meet on the column's day and pass the term-or-date condition are placed.

#include <QString>
#include <QStringList>

namespace qv {

class ScheduleGrid;
class TDatabase;
class TSchedule;
class TSchedule;

// How a filter text selects the classes of the grid.
struct GridFilterKey {
    enum class Kind { Condition, StudentName, StudentKey };
    Kind kind = Kind::Condition;
    QString key; // the quoted value after the "=", doubled quotes made single
};
GridFilterKey ParseGridFilterKey(const QString& filter);

struct GridFillResult {
    // The database rejected the filter text, so the classes were placed without it.
    bool filterRejected = false;
    QString rejection; // the database's message
};

// Places the classes of one day column (column index 2 and up; its day code is the first two
// characters of the header cell). `classList`: a comma list of class keys that replaces the
// classes of a student filter, or empty; `condition`: a term-or-date condition, or empty.
// Later classes overwrite earlier ones where they overlap. When the filter is rejected, the
// SQLFilter of `filterOwner` (if given) is emptied. Throws EngineError when even the unfiltered
// selection fails.
GridFillResult FillDayColumn(ScheduleGrid& grid, int column, const QString& classList,
                             const QString& condition, const QString& filter, TDatabase& db,
                             const QString& cellTemplate, TSchedule* filterOwner = nullptr);

// FillDayColumn for every day column, selecting the classes once for all of them.
GridFillResult FillAllDayColumns(ScheduleGrid& grid, const QString& classList, const QString& condition,
                                 const QString& filter, TDatabase& db, const QString& cellTemplate,
                                 TSchedule* filterOwner = nullptr);

// The grid for a schedule filter: clears it and fills every day column with the classes of
// `Filter` under its term-or-date condition (no class list). A rejected filter empties
// `SQLFilter`. Rows and columns must have been set (LoadTimeRows, SetDayColumns).
GridFillResult FillScheduleGrid(ScheduleGrid& grid, TDatabase& db, TSchedule& schedule,
                                const QString& cellTemplate);

} // namespace qv
