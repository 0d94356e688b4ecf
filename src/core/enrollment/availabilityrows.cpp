/*
 * Checks, saves, deletes and lists the availability rows of an entity on behalf of an entry form.
 * Saving and deleting go through the data module's shared table, which is first cleared of any
 * range, filter or index and then searched by a five-part key; listing uses a query of its own.
 * Blank fields are nulls both in the stored row and in the search key, so the two match. The check
 * of an entry only returns a message, and saving does not call it.
 */
#include "core/enrollment/availabilityrows.h"

#include "core/common/conversionerror.h"
#include "core/common/datetimes.h"
#include "core/common/strings.h"
#include "core/datastore/datamodule.h"

namespace qv {

namespace {

// An empty date picker holds day 0 of the stored date-time convention.
QDate pickerDate(const QDate& d) {
    return d.isValid() ? d : QDate(1899, 12, 30);
}

QVariant orNull(const QTime& t) {
    return t.isValid() ? QVariant(t) : QVariant();
}

QVariant orNull(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant orNull(const QString& s) {
    return IsBlank(s) ? QVariant() : QVariant(s);
}

// The table is shared, so settings left by an earlier user could hide rows from the key search.
TTable& openAvailability(TDM& dm) {
    TTable& t = dm.tblAvailability;
    if (!t.active()) t.open();
    t.cancelRange();
    t.setFilter({});
    t.setIndexName({});
    return t;
}

// The To time and To date are not part of the key, so two entries that differ only there name the
// same row. Throws ConversionError when the time text is not a time.
bool findRow(TTable& t, const AvailabilityKey& key) {
    return t.findKey({key.entityID, key.entityType, orNull(key.days), orNull(AvailabilityTime(key.timeFrom)),
                      orNull(key.dateFrom)});
}

} // namespace

// Returns the first problem found, or an empty string when there is none.
QString AvailabilityEntryProblem(const AvailabilityEntry& e) {
    if (e.entityID.isEmpty()) return QStringLiteral("You must enter an ID.");
    // With only a From date of 2024-01-10, To counts as 1899-12-30 and this message appears. With
    // only a To date of that day this test passes, and the last one below reports the gap.
    if (pickerDate(e.dateTo) < pickerDate(e.dateFrom))
        return QStringLiteral("Your To date cannot be earlier than your From date.");
    const bool hasFrom = !IsBlank(e.timeFrom), hasTo = !IsBlank(e.timeTo);
    if (hasFrom && hasTo) {
        // Texts that are not times are refused when the row is written.
        const QTime from = ParseTime(e.timeFrom), to = ParseTime(e.timeTo);
        // Equal times are accepted.
        if (from.isValid() && to.isValid() && from > to)
            return QStringLiteral("Your To time cannot be earlier than your From time.");
    }
    if (hasFrom != hasTo) return QStringLiteral("You must enter a From time and a To time.");
    if (e.dateFrom.isValid() != e.dateTo.isValid())
        return QStringLiteral("You must enter a From date and a To date.");
    return {};
}

// Blank text gives an invalid time, which is later stored as null; other text that does not parse
// throws.
QTime AvailabilityTime(const QString& text) {
    if (IsBlank(text)) return {};
    const QTime t = ParseTime(text.trimmed());
    if (!t.isValid()) throw ConversionError(QStringLiteral("'%1' is not a valid time").arg(text.trimmed()));
    return t;
}

void SaveAvailabilityEntry(TDM& dm, const AvailabilityEntry& e, const std::optional<AvailabilityKey>& key) {
    // Both texts are converted before the table is touched, so a bad time changes nothing.
    const QTime timeFrom = AvailabilityTime(e.timeFrom);
    const QTime timeTo = AvailabilityTime(e.timeTo);
    // Without a key the entry's own fields serve as one, so saving the same entry twice edits the
    // row instead of adding a second.
    const AvailabilityKey k =
        key.value_or(AvailabilityKey{e.entityID, e.entityType, e.days, e.timeFrom, e.dateFrom});

    TTable& t = openAvailability(dm);
    // A key whose row is no longer there leads to a new row.
    if (!k.entityID.isEmpty() && findRow(t, k))
        t.edit();
    else
        t.append();
    try {
        // The key fields are written too, so an edit can change the day or start of the row it
        // found.
        t.setValue(QStringLiteral("EntityID"), e.entityID);
        t.setValue(QStringLiteral("EntityType"), e.entityType);
        t.setValue(QStringLiteral("Days"), orNull(e.days));
        t.setValue(QStringLiteral("TimeFrom"), orNull(timeFrom));
        t.setValue(QStringLiteral("TimeTo"), orNull(timeTo));
        t.setValue(QStringLiteral("DateFrom"), orNull(e.dateFrom));
        t.setValue(QStringLiteral("DateTo"), orNull(e.dateTo));
        t.post();
    } catch (...) {
        // Takes the table out of its edit state before the error goes on, as other code uses the
        // same table.
        t.cancel();
        throw;
    }
    t.flushBuffers();
}

bool DeleteAvailabilityRow(TDM& dm, const AvailabilityKey& key) {
    TTable& t = openAvailability(dm);
    try {
        // False tells the caller that there was no such row.
        if (!findRow(t, key)) return false;
    } catch (const ConversionError&) {
        return false; // a time text that is not a time names no row
    }
    t.deleteRecord();
    t.flushBuffers();
    return true;
}

QList<AvailabilityRow> AvailabilityRowsOf(TDM& dm, const QString& entityID, int entityType) {
    QList<AvailabilityRow> rows;
    // A missing table gives an empty list instead of a failed query.
    if (!dm.DB.tableExists(QStringLiteral("Availability"))) return rows;
    TQuery q(dm.DB, QStringLiteral("SELECT Days, TimeFrom, TimeTo, DateFrom, DateTo FROM Availability "
                                   "WHERE EntityID = ? AND EntityType = ? "
                                   "ORDER BY Days, TimeFrom, DateFrom"));
    q.addBindValue(entityID);
    q.addBindValue(entityType);
    q.open();
    for (bool ok = q.first(); ok; ok = q.next())
        rows << AvailabilityRow{q.text(QStringLiteral("Days")), q.timeValue(QStringLiteral("TimeFrom")),
                                q.timeValue(QStringLiteral("TimeTo")),
                                q.dateValue(QStringLiteral("DateFrom")),
                                q.dateValue(QStringLiteral("DateTo"))};
    return rows;
}

} // namespace qv
