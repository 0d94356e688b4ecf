/*
 * Builds SQL text and driver settings for callers to run; only forgetIndexes() executes statements
 * itself. The class holds no state, so one const instance can serve every connection.
 */
#pragma once

// The SQLite dialect: a data folder's "Quorvin.db" through the QSQLITE driver. The only place
// that names SQLite's catalog (sqlite_master, the pragmas), collations and statements.

#include "core/datastore/sqldialect.h"

namespace qv {

class SqliteDialect final : public SqlDialect {
public:
    QString driverName() const override;
    QString connectOptions(bool readOnly, int busyTimeoutMs) const override;
    QStringList sessionStatements(int busyTimeoutMs) const override;
    QString busyTimeoutStatement(int busyTimeoutMs) const override;
    QString probeStatement() const override;
    QStringList bulkLoadStatements() const override;
    QString beginWriteTransaction() const override;
    QString lastInsertIdQuery() const override;

    QString tableNamesQuery() const override;
    QString tableNameQuery() const override;
    QString columnsQuery() const override;
    QString indexesQuery() const override;
    QString indexColumnsQuery() const override;
    bool isCaselessCollation(const QString& collation) const override;

    QString columnType(const FieldDef& field) const override;
    QString defaultClause(const FieldDef& field) const override;
    // The order of the tests matters: SMALLINT and DOUBLE PRECISION are matched before the looser
    // INT and DOUB, or Word would read back as Integer and Currency as Float.
    FieldDef fieldFromColumn(const ColumnInfo& column) const override;
    QString rowId() const override;

    QString caselessCompare(const QString& left, const QString& op, const QString& right) const override;
    QString caselessKey(const QString& expression) const override;
    QString caselessLike(const QString& text, const QString& pattern) const override;
    QString upper(const QString& expression) const override;

    // Key columns are left out of the update; when no others remain, the conflict clause becomes
    // DO NOTHING.
    QString upsert(const QString& table, const QStringList& keyColumns,
                   const QStringList& columns) const override;

    QString integrityCheckQuery(const QString& table) const override;
    QString quickCheckQuery(int maxProblems) const override;
    QString rebuildIndexesStatement(const QString& table) const override;
    QString unindexedScanQuery(const QString& table) const override;
    // Reads schema_version before deleting and writes it back one higher, 7 becoming 8. A failed
    // delete is thrown only after writable_schema is off again, and before the commit.
    void forgetIndexes(TDatabase& db, const QString& table) const override;
    QString snapshotInto() const override;
    QString compactStatement() const override;
    QString analyzeStatement() const override;
};

} // namespace qv
