#pragma once

// The few places where SQL differs between engines. Everything else the program writes is
// standard SQL with reserved words quoted ("Group").

#include "core/datastore/schema.h"

#include <QString>

namespace qv {

class SqlDialect {
public:
    // "name" with embedded quotes doubled.
    static QString quote(const QString& identifier);
    // 'text' with embedded quotes doubled, for the few statements that carry a literal.
    static QString literal(const QString& text);
    // The column type written in CREATE TABLE for a field.
    static QString columnType(const FieldDef& field);
    // The DEFAULT clause of a field ("" when it has none).
    static QString defaultClause(const FieldDef& field);
    // The hidden row identity every table has.
    static QString rowId() { return QStringLiteral("rowid"); }
    // Writes a consistent copy of the connection's database into the file bound as its one
    // value (a file that does not exist yet), compacted, inside one read transaction.
    static QString snapshotInto() { return QStringLiteral("VACUUM INTO ?"); }
    // Physical name of an index: the table name, ":" and the index name (primary: empty name).
    static QString physicalIndexName(const QString& table, const QString& index);
    // The index name of a physical one; `ok` false when it is not one of ours.
    static QString logicalIndexName(const QString& table, const QString& physical, bool* ok = nullptr);
};

} // namespace qv
