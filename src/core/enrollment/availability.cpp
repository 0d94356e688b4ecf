/*
 * Decides whether an instructor, room or student is free for a class, by testing the class against
 * availability windows held in memory. Rows are read from the table into an index, either all of
 * them or those of one entity, and each becomes a window of milliseconds and Julian days. All the
 * tests end in one check, which splits the class's days and looks for a covering window for each.
 * An index also remembers whether the table held any row, because an empty table restricts nobody.
 */
#include "core/enrollment/availability.h"

#include "core/common/commatext.h"
#include "core/datastore/database.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/query.h"

#include <climits>
#include <stdexcept>

namespace qv {

namespace {

// An empty class date reads as day 0 of the stored date-time convention.
const qint64 kDateZero = QDate(1899, 12, 30).toJulianDay();

// Callers pass 0 for a missing date, and it has to become the stored zero date before it is
// compared with a window.
qint64 dayOrZero(qint64 julian) {
    return julian == 0 ? kDateZero : julian;
}

// Stored times are compared with the class's times written as "hh:nn:ss", so the class's
// milliseconds do not count.
int wholeSeconds(int ms) {
    // 08:30:00.750 is 30600750 ms and becomes 30600000, so a window that ends at 08:30:00 still
    // covers it.
    return ms - ms % 1000;
}

// The flags record that a column is not null, even when its value cannot be read. In that case the
// limit is set to a number that no class can meet.
AvailabilityWindow windowOf(const TQuery& q) {
    AvailabilityWindow w;
    w.days = q.text(QStringLiteral("Days"));
    // A stored value that does not read as a time or date is kept as a window that covers nothing.
    if (!q.isNull(QStringLiteral("TimeFrom"))) {
        const QTime t = q.timeValue(QStringLiteral("TimeFrom"));
        w.hasTimeFrom = true;
        // Later than any class start, so the start test fails.
        w.timeFromMs = t.isValid() ? t.msecsSinceStartOfDay() : INT_MAX;
    }
    if (!q.isNull(QStringLiteral("TimeTo"))) {
        const QTime t = q.timeValue(QStringLiteral("TimeTo"));
        w.hasTimeTo = true;
        // Below any class end, so the end test fails.
        w.timeToMs = t.isValid() ? t.msecsSinceStartOfDay() : -1;
    }
    if (!q.isNull(QStringLiteral("DateFrom"))) {
        const QDate d = q.dateValue(QStringLiteral("DateFrom"));
        w.hasDateFrom = true;
        w.dateFromDay = d.isValid() ? d.toJulianDay() : LLONG_MAX;
    }
    if (!q.isNull(QStringLiteral("DateTo"))) {
        const QDate d = q.dateValue(QStringLiteral("DateTo"));
        w.hasDateTo = true;
        w.dateToDay = d.isValid() ? d.toJulianDay() : LLONG_MIN;
    }
    return w;
}

// Shared by both loaders. The columns are read by name, so a name removed here breaks windowOf or
// load.
const QString kColumns = QStringLiteral("EntityID, EntityType, Days, TimeFrom, TimeTo, DateFrom, DateTo");

} // namespace

bool AvailabilityWindow::covers(const QString& dayToken, int startMs, int endMs, qint64 startDay,
                                qint64 endDay) const {
    // A case-sensitive substring test: the days "M,W,F" cover the token "W".
    if (!days.isEmpty() && !days.contains(dayToken)) return false;
    // A window with a start but no end (or the reverse) covers nothing, as a comparison with null
    // is never true.
    if (hasTimeFrom && !(hasTimeTo && timeFromMs <= startMs && timeToMs >= endMs)) return false;
    if (hasDateFrom && !(hasDateTo && dateFromDay <= startDay && dateToDay >= endDay)) return false;
    return true;
}

// The separator keeps type and ID apart: type 1 with ID "2x" and type 12 with ID "x" would
// otherwise both read "12x".
QString AvailabilityIndex::entityKey(const QString& entityID, int entityType) {
    return QString::number(entityType) + QLatin1Char('\x1f') + entityID;
}

void AvailabilityIndex::add(const QString& entityID, int entityType, const AvailabilityWindow& window) {
    m_windows[entityKey(entityID, entityType)].append(window);
    m_anyRows = true;
}

// Looks up without inserting, and gives a shared empty list for an unknown entity. The reference
// points into the index, so do not keep it across a call to add().
const QVector<AvailabilityWindow>& AvailabilityIndex::windows(const QString& entityID, int entityType) const {
    static const QVector<AvailabilityWindow> none;
    const auto it = m_windows.constFind(entityKey(entityID, entityType));
    return it == m_windows.constEnd() ? none : *it;
}

AvailabilityIndex AvailabilityIndex::load(TDatabase& db) {
    AvailabilityIndex index;
    // A missing table leaves the index empty and therefore unrestricted.
    if (!db.tableExists(QStringLiteral("Availability"))) return index;
    TQuery q(db, QStringLiteral("SELECT %1 FROM Availability").arg(kColumns));
    q.open();
    for (bool ok = q.first(); ok; ok = q.next())
        index.add(q.text(QStringLiteral("EntityID")), int(q.intValue(QStringLiteral("EntityType"))),
                  windowOf(q));
    return index;
}

// The result answers for this entity only. Asked about another one, it finds no windows and, if
// the table has rows, treats that entity as not available.
AvailabilityIndex AvailabilityIndex::loadEntity(TDatabase& db, const QString& entityID, int entityType) {
    AvailabilityIndex index;
    if (!db.tableExists(QStringLiteral("Availability"))) return index;
    TQuery q(
        db,
        QStringLiteral("SELECT %1 FROM Availability WHERE EntityID = ? AND EntityType = ?").arg(kColumns));
    q.addBindValue(entityID);
    q.addBindValue(entityType);
    q.open();
    for (bool ok = q.first(); ok; ok = q.next())
        index.add(entityID, entityType, windowOf(q));
    // Rows of other entities still make this one restricted.
    if (!index.m_anyRows)
        index.m_anyRows =
            db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Availability)")).toInt() != 0;
    return index;
}

// Each day must be covered by a single window, though different days may use different ones.
// Windows of 08:00 to 10:00 and 10:00 to 12:00 do not add up to cover a class from 08:00 to 12:00.
bool AvailabilityIndex::check(const QString& entityID, int entityType, const QString& days, int startMs,
                              int endMs, qint64 startDay, qint64 endDay) const {
    if (unrestricted()) return true;
    const QVector<AvailabilityWindow>& rows = windows(entityID, entityType);
    const int start = wholeSeconds(startMs);
    const int end = wholeSeconds(endMs);
    const qint64 from = dayOrZero(startDay);
    const qint64 to = dayOrZero(endDay);
    // Days that split into no tokens leave nothing to test, so the class passes.
    for (const QString& token : SplitCommaText(days)) {
        bool covered = false;
        for (const AvailabilityWindow& w : rows)
            if (w.covers(token, start, end, from, to)) {
                covered = true;
                break;
            }
        if (!covered) return false;
    }
    return true;
}

bool AvailabilityIndex::isAvailable(const QString& entityID, int entityType, const ClassSlot& cls) const {
    return check(entityID, entityType, cls.days, cls.startMs, cls.endMs, cls.startDay, cls.endDay);
}

// Converts to the numbers that check() takes. An invalid time counts as midnight, and an invalid
// date becomes the 0 that check() replaces.
bool AvailabilityIndex::isAvailable(const QString& entityID, int entityType, const QString& days,
                                    const QTime& start, const QTime& end, const QDate& startDate,
                                    const QDate& endDate) const {
    return check(entityID, entityType, days, start.isValid() ? start.msecsSinceStartOfDay() : 0,
                 end.isValid() ? end.msecsSinceStartOfDay() : 0,
                 startDate.isValid() ? startDate.toJulianDay() : 0,
                 endDate.isValid() ? endDate.toJulianDay() : 0);
}

bool IsAvailable(TDatabase& db, const QString& entityID, const QString& classKey, int entityType) {
    const AvailabilityIndex index = AvailabilityIndex::loadEntity(db, entityID, entityType);
    // Settled before the class is read, so an empty table costs no query on Classes.
    if (index.unrestricted()) return true;
    TQuery q(db, QStringLiteral(
                     "SELECT Days, StartTime, EndTime, StartDate, EndDate FROM Classes WHERE Class = ?"));
    q.addBindValue(classKey);
    q.open();
    if (!q.first()) return true;
    return index.isAvailable(entityID, entityType, q.text(QStringLiteral("Days")),
                             q.timeValue(QStringLiteral("StartTime")), q.timeValue(QStringLiteral("EndTime")),
                             q.dateValue(QStringLiteral("StartDate")),
                             q.dateValue(QStringLiteral("EndDate")));
}

bool IsAvailable(const QString& entityID, const QString& classKey, int entityType) {
    TDM* dm = TDM::instance();
    // A missing data module is an error in the program, not in the data, hence logic_error.
    if (!dm) throw std::logic_error("IsAvailable: no data module");
    return IsAvailable(dm->DB, entityID, classKey, entityType);
}

} // namespace qv
