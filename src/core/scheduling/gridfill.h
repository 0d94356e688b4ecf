#pragma once

// Filling the schedule grid (schedulegrid.h) with the classes of a filter.
//
// The filter text decides how classes are found (ParseFilterForm: the whole text must be one of
// the forms the program writes, compared without regard to case):
// - "Name='x'": the classes of the student named x (found through the Students "Name" index);
// - "StudentID = 'x'" (blanks around "=" or not, "WHERE " before it or not) or "Group='x'": the
//   classes of the StudentClasses rows of the student or group x, in key order (StudentID;Class);
// - anything else is a condition on the Classes table, applied as one unit (FilterWhere), whose
//   classes are placed in key order. A condition the database rejects places nothing and says so.
// Only classes that meet on the column's day and pass the term-or-date condition are placed.

#include <QString>
#include <QStringList>

namespace qv {

class ScheduleGrid;
class TDatabase;
class TSchedule;

// How a filter text selects the classes of the grid.
struct GridFilterKey {
    enum class Kind { Condition, StudentName, StudentKey };
    Kind kind = Kind::Condition;
    QString key; // the quoted value after the "=", doubled quotes made single
};
GridFilterKey ParseGridFilterKey(const QString& filter);

struct GridFillResult {
    // The database rejected the filter text, so no class was placed.
    bool filterRejected = false;
    QString rejection; // the database's message
};

// Places the classes of one day column (column index 2 and up; its day code is the first two
// characters of the header cell). `classList`: a comma list of class keys that replaces the
// classes of a student filter, or empty; `condition`: a term-or-date condition, or empty.
// Later classes overwrite earlier ones where they overlap. Throws EngineError when a student's
// classes cannot be read.
GridFillResult FillDayColumn(ScheduleGrid& grid, int column, const QString& classList,
                             const QString& condition, const QString& filter, TDatabase& db,
                             const QString& cellTemplate);

// FillDayColumn for every day column, selecting the classes once for all of them.
GridFillResult FillAllDayColumns(ScheduleGrid& grid, const QString& classList, const QString& condition,
                                 const QString& filter, TDatabase& db, const QString& cellTemplate);

// The grid for a schedule filter: clears it and fills every day column with the classes of
// `Filter` under its term-or-date condition (no class list). A rejected filter leaves the grid
// cleared; the filter itself stays as it is, for the user to mend. Rows and columns must have
// been set (LoadTimeRows, SetDayColumns).
GridFillResult FillScheduleGrid(ScheduleGrid& grid, TDatabase& db, const TSchedule& schedule,
                                const QString& cellTemplate);

} // namespace qv
