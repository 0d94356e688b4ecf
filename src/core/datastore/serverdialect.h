#pragma once

// Forms of the SQL dialect that only a database server needs, asked for through
// FormsOf(dialect). The embedded engine's answers are the defaults here, so it has none of its
// own; PostgresDialect gives the server's.
//
//   const qv::DialectForms& f = qv::FormsOf(db.dialect());
//   if (f.isServer()) ...; q.prepare(f.statementText(sql));

#include "core/datastore/schema.h"

#include <QString>
#include <QStringList>

namespace qv {

class SqlDialect;

class DialectForms {
public:
    virtual ~DialectForms() = default;

    // A server several workstations reach over the network (no database file in the folder).
    virtual bool isServer() const { return false; }
    // The text the engine is given for a statement the program wrote (identifiers in the spelling
    // the engine stores them in).
    virtual QString statementText(const QString& sql) const { return sql; }
    // False for statements the engine will not keep prepared (definitions, settings, transaction
    // control); they run as written, without bound values.
    virtual bool canPrepare(const QString& sql) const {
        Q_UNUSED(sql);
        return true;
    }
    // Run right after a write transaction begins: waits (up to the busy timeout) until no other
    // connection writes, so that writers queue as on the embedded engine; "" for none.
    virtual QString writeLockStatement() const { return {}; }
    // Column definitions CREATE TABLE puts before the fields (a row identity the engine does not
    // keep by itself); "" for none.
    virtual QString hiddenColumns() const { return {}; }
    // Statements run before the tables of a database are made (objects they share).
    virtual QStringList beforeCreateTables() const { return {}; }
    // Statements that record the program's own description of a table or index just made
    // (spelling of names, declared types, key columns), read back by the catalog queries; none
    // where the catalog keeps it.
    virtual QStringList describeTable(const TableDef& table) const {
        Q_UNUSED(table);
        return {};
    }
    virtual QStringList describeIndex(const QString& table, const IndexDef& index) const {
        Q_UNUSED(table);
        Q_UNUSED(index);
        return {};
    }
    // What an ORDER BY term or index column adds so that NULLs sort before every value in
    // ascending order and after them in descending order (as the embedded engine sorts them).
    virtual QString nullsLow(bool descending) const {
        Q_UNUSED(descending);
        return {};
    }
    // Statements that make an engine-numbered field of a table number on after rows copied into
    // it with their numbers (none where the engine does so by itself).
    virtual QStringList afterCopyStatements(const TableDef& table) const {
        Q_UNUSED(table);
        return {};
    }
};

// The server forms of a dialect; the defaults for the embedded engine's.
const DialectForms& FormsOf(const SqlDialect& dialect);
// The dialect of a PostgreSQL server.
const SqlDialect& PostgresSqlDialect();

} // namespace qv
