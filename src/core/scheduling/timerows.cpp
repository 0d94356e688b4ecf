#include "core/scheduling/timerows.h"

#include "core/common/datetimes.h"
#include "core/datastore/query.h"
#include "core/scheduling/plannermodel.h"

namespace qv {

namespace {

QList<TimeRow> readRows(TDatabase& db, const QString& where) {
    TQuery q(db, QStringLiteral("SELECT StartTime, EndTime, Description, Break FROM ClassTimes WHERE ") +
                     where + QStringLiteral(" ORDER BY StartTime, rowid"));
    q.open();
    QList<TimeRow> rows;
    rows.reserve(q.recordCount());
    for (bool ok = q.first(); ok; ok = q.next()) {
        TimeRow r;
        r.startTime = q.timeValue(QStringLiteral("StartTime"));
        r.endTime = q.timeValue(QStringLiteral("EndTime"));
        // A missing time reads as midnight, as an empty time always has.
        if (!r.startTime.isValid()) r.startTime = QTime(0, 0);
        if (!r.endTime.isValid()) r.endTime = QTime(0, 0);
        r.description = q.text(QStringLiteral("Description"));
        r.isBreak = q.boolValue(QStringLiteral("Break"));
        rows << r;
    }
    return rows;
}

} // namespace

QList<TimeRow> ReadTimeRows(TDatabase& db) {
    return readRows(db, QStringLiteral("(Day IS NULL OR Day = '')"));
}

QList<TimeRow> ReadBreakTimes(TDatabase& db) {
    return readRows(db, QStringLiteral("Break <> 0"));
}

RowSpan ClassRowSpan(const QList<TimeRow>& rows, const QTime& startTime, const QTime& endTime) {
    RowSpan span;
    if (rows.isEmpty()) return span;
    const int start = PlannerModel::toMsecs(startTime, false);
    const int end = PlannerModel::toMsecs(endTime, true);
    span.first = 1;
    for (int k = 0; k < rows.size(); ++k)
        if (PlannerModel::toMsecs(rows[k].startTime, false) <= start) span.first = k + 1;
    for (int k = 0; k < rows.size(); ++k) {
        // A row that begins once the class is over ends the span before it; this is what keeps
        // a class ending inside a gap between rows out of the row after the gap.
        if (PlannerModel::toMsecs(rows[k].startTime, false) >= end) {
            span.last = k;
            break;
        }
        if (PlannerModel::toMsecs(rows[k].endTime, true) >= end) {
            span.last = k + 1;
            break;
        }
    }
    if (span.last < span.first) span.first = span.last;
    return span;
}

QList<QTime> TimetableRowTimes(const QList<TimeRow>& rows) {
    QList<QTime> times;
    if (rows.isEmpty()) return times;
    for (const TimeRow& r : rows)
        times << r.startTime;
    const QTime last = rows.last().endTime;
    times << (last == QTime(0, 0) ? QTime(23, 59, 59, 999) : last);
    return times;
}

QStringList DayCodes(const QString& daysOfWeek) {
    QStringList codes;
    for (const QString& part : daysOfWeek.split(QLatin1Char(','))) {
        const QString code = part.trimmed();
        if (!code.isEmpty()) codes << code;
    }
    return codes;
}

QString DayCodeOf(const QDate& date) {
    // Qt counts Monday as 1 and Sunday as 7; DayName starts the week on Sunday.
    return date.isValid() ? DayName(date.dayOfWeek() % 7 + 1, 2) : QString();
}

QString QtTimeFormat(const QString& configFormat) {
    QString f = configFormat;
    f.replace(QLatin1String("AMPM"), QLatin1String("AP"), Qt::CaseInsensitive);
    f.replace(QLatin1Char('n'), QLatin1Char('m'));
    f.replace(QLatin1Char('N'), QLatin1Char('m'));
    return f;
}

} // namespace qv
