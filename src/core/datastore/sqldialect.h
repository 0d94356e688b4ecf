#pragma once

// Everything in the program's SQL that differs between database engines. The rest is standard
// SQL with reserved words quoted ("Group"). Code asks the connection for its dialect
// (TDatabase::dialect()) and never writes an engine's catalog names, settings statements or
// collations itself; a check run by ctest (scripts/check-sql-dialect.sh) keeps it that way.
//
//   const qv::SqlDialect& d = db.dialect();
//   db.column(d.tableNamesQuery());                         // every table
//   d.caselessCompare(d.quote("Class"), "=", "?");  // a case-insensitive match
//
// Queries that return rows document their columns; a second engine returns the same columns.

#include "core/datastore/schema.h"

#include <QString>
#include <QStringList>

namespace qv {

class TDatabase;

// One column as the database's catalog describes it.
struct ColumnInfo {
    QString name;
    QString declaredType; // as written in CREATE TABLE
    bool notNull = false;
    QString defaultText; // the DEFAULT expression as the catalog gives it; "" for none
    bool primaryKey = false;
};

class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // The dialect of the embedded engine (the one kind of connection there is today).
    static const SqlDialect& sqlite();

    // --- standard forms, the same for every engine
    // "name" with embedded quotes doubled.
    static QString quote(const QString& identifier);
    // 'text' with embedded quotes doubled, for the few statements that carry a literal.
    static QString literal(const QString& text);
    // Physical name of an index: the table name, ":" and the index name (primary: empty name).
    static QString physicalIndexName(const QString& table, const QString& index);
    // The index name of a physical one; `ok` false when it is not one of ours.
    static QString logicalIndexName(const QString& table, const QString& physical, bool* ok = nullptr);

    // --- connections
    virtual QString driverName() const = 0; // the Qt SQL driver
    virtual QString connectOptions(bool readOnly, int busyTimeoutMs) const = 0;
    // Run once on every new connection to a shared database file.
    virtual QStringList sessionStatements(int busyTimeoutMs) const = 0;
    virtual QString busyTimeoutStatement(int busyTimeoutMs) const = 0;
    // A cheap read that fails at once when the file is not a database of this engine.
    virtual QString probeStatement() const = 0;
    // Settings that make one large load quicker on this connection.
    virtual QStringList bulkLoadStatements() const = 0;
    // Starts a transaction that holds the write lock from the start, so two writers queue
    // instead of deadlocking when both would upgrade a read lock.
    virtual QString beginWriteTransaction() const = 0;
    // One value: the identity of the row the last INSERT made.
    virtual QString lastInsertIdQuery() const = 0;

    // --- catalog
    // Names of the program's tables (no engine tables), one column, by name.
    virtual QString tableNamesQuery() const = 0;
    // The spelling of one table's name (bind: the name, matched without case); no row when absent.
    virtual QString tableNameQuery() const = 0;
    // Columns of a table (bind: the table) in their order:
    // name, declared type, not null (0/1), default expression, part of the primary key (0/1).
    virtual QString columnsQuery() const = 0;
    // The indexes created on a table (bind: the table, matched without case) in the order they
    // were made: physical name, unique (0/1), the statement that creates it.
    virtual QString indexesQuery() const = 0;
    // Key columns of an index (bind: its physical name) in key order:
    // column name, descending (0/1), collation name.
    virtual QString indexColumnsQuery() const = 0;
    // True for the collation a case-insensitive index uses.
    virtual bool isCaselessCollation(const QString& collation) const = 0;

    // --- column types
    // The column type written in CREATE TABLE for a field.
    virtual QString columnType(const FieldDef& field) const = 0;
    // The DEFAULT clause of a field ("" when it has none).
    virtual QString defaultClause(const FieldDef& field) const = 0;
    // A field as the catalog declares it: columnType() and defaultClause() read back.
    virtual FieldDef fieldFromColumn(const ColumnInfo& column) const = 0;
    // The hidden row identity every table has.
    virtual QString rowId() const = 0;

    // --- text comparisons
    // `left op right` compared without regard to case, as a case-insensitive index compares.
    virtual QString caselessCompare(const QString& left, const QString& op, const QString& right) const = 0;
    // An index column or sort key ordered without regard to case.
    virtual QString caselessKey(const QString& expression) const = 0;
    // `text LIKE pattern`, matching letters without regard to case.
    virtual QString caselessLike(const QString& text, const QString& pattern) const = 0;
    // Upper case of a text expression (engines differ in which letters they fold).
    virtual QString upper(const QString& expression) const = 0;

    // --- writes
    // An INSERT that updates the row when one with the same key columns exists (one bound value
    // per column, in the order given).
    virtual QString upsert(const QString& table, const QStringList& keyColumns,
                           const QStringList& columns) const = 0;

    // --- upkeep
    // Rows of text about damage in a table (the whole database for ""); the single row "ok"
    // when it is sound.
    virtual QString integrityCheckQuery(const QString& table) const = 0;
    // A faster check of the whole database that stops after maxProblems rows; "ok" when sound.
    virtual QString quickCheckQuery(int maxProblems) const = 0;
    // Rebuilds a table's indexes from its rows.
    virtual QString rebuildIndexesStatement(const QString& table) const = 0;
    // Every row of a table read without touching its indexes.
    virtual QString unindexedScanQuery(const QString& table) const = 0;
    // Takes a table's index entries out of the catalog without reading their (damaged) pages.
    // Other connections see the change; this connection must reconnect before using the table.
    virtual void forgetIndexes(TDatabase& db, const QString& table) const = 0;
    // Writes a consistent, compacted copy of the database into the file bound as its one value
    // (a file that does not exist yet), inside one read transaction.
    virtual QString snapshotInto() const = 0;
    // Gives free space back to the file system; fails while other connections are open.
    virtual QString compactStatement() const = 0;
    // Refreshes the statistics the query planner uses.
    virtual QString analyzeStatement() const = 0;
};

} // namespace qv
