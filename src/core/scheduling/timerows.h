#pragma once

// The rows and columns of the weekly timetable and of its tabular image, the schedule grid.
//
// Rows are the class times without a Day, in StartTime order (row k, counted from 1, is the
// k-th of them); columns are the day codes of the "DaysOfWeek" setting.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace qv {

class TDatabase;

// One class time.
struct TimeRow {
    QTime startTime;
    QTime endTime; // 00:00 closes the day
    QString description;
    bool isBreak = false;
};

// The time rows: the class times whose Day is empty, in StartTime order. Throws EngineError.
QList<TimeRow> ReadTimeRows(TDatabase& db);
// Every class time with Break set, whatever its Day, in StartTime order. Throws EngineError.
QList<TimeRow> ReadBreakTimes(TDatabase& db);

// The first and last time row (counted from 1) a class occupies; 0 means none.
struct RowSpan {
    int first = 0;
    int last = 0;
    bool isEmpty() const { return first == 0 || last == 0; }
};
// First: the last row starting at or before the class (row 1 when it starts before every row).
// Last: the first row ending at or after the class's end, or the row before a row that starts
// at or after that end, whichever comes first; 0 when none does. A last row before the first
// pulls the first back to it. An end at 00:00, of a row or of the class, is the end of the day.
RowSpan ClassRowSpan(const QList<TimeRow>& rows, const QTime& startTime, const QTime& endTime);

// The timetable's explicit row times: every row's StartTime, then the last row's EndTime
// (23:59:59.999 when it is 00:00). Empty without rows.
QList<QTime> TimetableRowTimes(const QList<TimeRow>& rows);

// The day codes of a "DaysOfWeek" text ("Mo,Tu,We"), blanks trimmed and empty items dropped.
QStringList DayCodes(const QString& daysOfWeek);
// The code of a date's weekday ("Su", "Mo", ...).
QString DayCodeOf(const QDate& date);
// Whether a class with this Days text meets on the day: the code occurs anywhere in the text,
// in any case ("mo,we" meets on Mo), as the clash tests read days.
inline bool MeetsOnDay(const QString& days, const QString& code) {
    return !code.isEmpty() && days.contains(code, Qt::CaseInsensitive);
}

// A configured time format ("hh:nn", "hh:nn AMPM") as a QTime::toString format ("hh:mm",
// "hh:mm AP").
QString QtTimeFormat(const QString& configFormat);

} // namespace qv
