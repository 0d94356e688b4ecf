#pragma once

// The PostgreSQL dialect: a data folder whose settings name a database server, through the
// QPSQL driver. The only place that names the server's catalog, settings and statements.
//
// The server folds unquoted names to lower case and keeps quoted ones as written; the program
// writes both (typed filter conditions say Room, its own SQL says "Group"), so every statement
// reaches the server with its quoted names in lower case (statementText) and every object is
// made in lower case. The program's spelling of table, column and index names, the declared
// column types and the index keys are kept as catalog comments, from which the catalog queries
// answer exactly as the embedded engine's catalog does.
//
// Stored forms are the embedded engine's: dates and times as text, Booleans 0/1, decimals as
// double precision. Texts are unbounded (the program checks the sizes of its fields, as on the
// embedded engine) and compare in code-point order (collation ucs_basic), so keys are
// case-sensitive and sort as there. Every table has a hidden "rowid" column numbered from one
// sequence: the row identity the table components step by, in insertion order.

#include "core/datastore/serverdialect.h"
#include "core/datastore/sqldialect.h"

namespace qv {

class PostgresDialect final : public SqlDialect, public DialectForms {
public:
    QString driverName() const override;
    bool isServer() const override { return true; }
    QString statementText(const QString& sql) const override;
    bool canPrepare(const QString& sql) const override;
    QString connectOptions(bool readOnly, int busyTimeoutMs) const override;
    QStringList sessionStatements(int busyTimeoutMs) const override;
    QString busyTimeoutStatement(int busyTimeoutMs) const override;
    QString probeStatement() const override;
    QStringList bulkLoadStatements() const override;
    QString beginWriteTransaction() const override;
    QString lastInsertIdQuery() const override;
    QString writeLockStatement() const override;

    QString tableNamesQuery() const override;
    QString tableNameQuery() const override;
    QString columnsQuery() const override;
    QString indexesQuery() const override;
    QString indexColumnsQuery() const override;
    bool isCaselessCollation(const QString& collation) const override;

    QString columnType(const FieldDef& field) const override;
    QString defaultClause(const FieldDef& field) const override;
    FieldDef fieldFromColumn(const ColumnInfo& column) const override;
    QString rowId() const override;
    QString hiddenColumns() const override;
    QStringList beforeCreateTables() const override;
    QStringList describeTable(const TableDef& table) const override;
    QStringList describeIndex(const QString& table, const IndexDef& index) const override;
    QString nullsLow(bool descending) const override;
    QStringList afterCopyStatements(const TableDef& table) const override;

    QString caselessCompare(const QString& left, const QString& op, const QString& right) const override;
    QString caselessKey(const QString& expression) const override;
    QString caselessLike(const QString& text, const QString& pattern) const override;
    QString upper(const QString& expression) const override;

    QString upsert(const QString& table, const QStringList& keyColumns,
                   const QStringList& columns) const override;

    QString integrityCheckQuery(const QString& table) const override;
    QString quickCheckQuery(int maxProblems) const override;
    QString rebuildIndexesStatement(const QString& table) const override;
    QString unindexedScanQuery(const QString& table) const override;
    void forgetIndexes(TDatabase& db, const QString& table) const override;
    QString snapshotInto() const override;
    QString compactStatement() const override;
    QString analyzeStatement() const override;

    // The name a server object is made under for a name of the program.
    static QString serverName(const QString& name) { return name.toLower(); }
};

} // namespace qv
