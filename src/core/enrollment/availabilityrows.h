#pragma once

// The Availability rows as the Manage Availability window keeps them: the checks an entry must
// pass, saving it over the row it was loaded from (found by key) or as a new row, deleting a row
// by key, and listing the rows of one entity.

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace qv {

class TDM;

// The window's fields as typed: time texts in the program's time format ("" for none), dates
// invalid for none.
struct AvailabilityEntry {
    QString entityID;
    int entityType = 0; // EntityKind
    QString days;
    QString timeFrom, timeTo;
    QDate dateFrom, dateTo;
};

// The key of a row as the window shows it (a blank text, blank time and invalid date stand for
// null).
struct AvailabilityKey {
    QString entityID;
    int entityType = 0;
    QString days;
    QString timeFrom;
    QDate dateFrom;
};

// The warning of the first check the entry fails, in this order: no entity, To date before From
// date (an empty date counts as 1899-12-30), From time later than To time, only one time, only one
// date. "" when it may be saved. The texts are English; callers translate them.
QString AvailabilityEntryProblem(const AvailabilityEntry& entry);

// Reads a typed time text; invalid for blank. Throws ConversionError for text that is not a time.
QTime AvailabilityTime(const QString& text);

// Stores the entry: the row with `key` (the entry's own key when none is given) is rewritten when
// it exists, otherwise a row is appended. Blank days, blank times and empty dates are stored as
// null. Throws ConversionError for a time text that is not a time and EngineError when the row
// cannot be written (a key that another row has, a days text too long); nothing is stored then.
void SaveAvailabilityEntry(TDM& dm, const AvailabilityEntry& entry,
                           const std::optional<AvailabilityKey>& key);

// Deletes the row with the key; false (and nothing changed) when there is none.
bool DeleteAvailabilityRow(TDM& dm, const AvailabilityKey& key);

// One row of an entity, as the grid lists it.
struct AvailabilityRow {
    QString days;
    QTime timeFrom, timeTo; // invalid for null
    QDate dateFrom, dateTo;
};
// The rows of an entity in key order (none when the table does not exist).
QList<AvailabilityRow> AvailabilityRowsOf(TDM& dm, const QString& entityID, int entityType);

} // namespace qv
