#pragma once

// Repair of a damaged table: its indexes are rebuilt from the rows, then the table is checked.
//
//   qv::RepairTable(db, "Classes");   // throws EngineError when the rows themselves are damaged

#include <QString>
#include <QStringList>

namespace qv {

class TDatabase;

// The integrity problems of one table ("ok" alone when there are none).
QStringList CheckTable(TDatabase& db, const QString& table);
// Rebuilds the table's indexes (also indexes whose pages are unreadable), reclaims the space of
// dropped pages when no other connection is busy, and checks the table. Throws EngineError
// (8962) when the table is still damaged afterwards.
void RepairTable(TDatabase& db, const QString& table);

} // namespace qv
