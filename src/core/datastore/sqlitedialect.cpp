#include "core/datastore/sqlitedialect.h"

#include "core/datastore/database.h"
#include "core/datastore/engineerror.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace qv {

QString SqliteDialect::driverName() const {
    return QStringLiteral("QSQLITE");
}

QString SqliteDialect::connectOptions(bool readOnly, int busyTimeoutMs) const {
    // URIs let the caller say mode=rw, so that opening never creates an empty file by mistake.
    return QStringLiteral("QSQLITE_OPEN_URI;%1QSQLITE_BUSY_TIMEOUT=%2")
        .arg(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;") : QString())
        .arg(busyTimeoutMs);
}

QStringList SqliteDialect::sessionStatements(int busyTimeoutMs) const {
    // The rollback journal, never WAL: WAL needs shared memory that network file systems do not
    // provide, and a data folder may be shared by several workstations.
    return {QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("PRAGMA synchronous=FULL"),
            busyTimeoutStatement(busyTimeoutMs)};
}

QString SqliteDialect::busyTimeoutStatement(int busyTimeoutMs) const {
    return QStringLiteral("PRAGMA busy_timeout=%1").arg(busyTimeoutMs);
}

QString SqliteDialect::probeStatement() const {
    // Reads the file header and the schema page.
    return QStringLiteral("SELECT count(*) FROM sqlite_master");
}

QStringList SqliteDialect::bulkLoadStatements() const {
    // A 128 MB page cache keeps the indexes of large tables in memory while they fill.
    return {QStringLiteral("PRAGMA cache_size=-131072")};
}

QString SqliteDialect::beginWriteTransaction() const {
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString SqliteDialect::lastInsertIdQuery() const {
    return QStringLiteral("SELECT last_insert_rowid()");
}

QString SqliteDialect::tableNamesQuery() const {
    return QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY name");
}

QString SqliteDialect::tableNameQuery() const {
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
}

QString SqliteDialect::columnsQuery() const {
    return QStringLiteral(
        "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid");
}

QString SqliteDialect::indexesQuery() const {
    // Indexes without a statement are the engine's own (for UNIQUE constraints); ours all have one.
    return QStringLiteral(
        "SELECT m.name, (SELECT l.\"unique\" FROM pragma_index_list(m.tbl_name) l WHERE l.name = "
        "m.name), m.sql FROM sqlite_master m WHERE m.type = 'index' AND m.tbl_name = ? COLLATE "
        "NOCASE AND m.sql IS NOT NULL ORDER BY m.rowid");
}

QString SqliteDialect::indexColumnsQuery() const {
    return QStringLiteral(
        "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno");
}

bool SqliteDialect::isCaselessCollation(const QString& collation) const {
    return collation.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0;
}

// SQLite picks a column's affinity from words in its declared type: VARCHAR gives TEXT, *INT*
// gives INTEGER, DOUBLE gives REAL. Dates and times keep their names (stored as text).
QString SqliteDialect::columnType(const FieldDef& f) const {
    switch (f.type) {
    case FieldType::String:
        return QStringLiteral("VARCHAR(%1)").arg(f.size > 0 ? f.size : 255);
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Word:
        return QStringLiteral("SMALLINT");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Currency:
        return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Float:
        return QStringLiteral("DOUBLE");
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return QStringLiteral("TEXT");
}

QString SqliteDialect::defaultClause(const FieldDef& f) const {
    if (f.defaultValue.isEmpty()) return {};
    if (f.defaultValue.compare(QLatin1String("CURRENT_TIMESTAMP"), Qt::CaseInsensitive) == 0)
        // Local time, in the stored form; rows added through the table components take the
        // program's clock instead.
        return QStringLiteral(" DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime'))");
    const QVariant v = f.defaultStorage();
    if (f.type == FieldType::String) return QStringLiteral(" DEFAULT ") + literal(v.toString());
    return QStringLiteral(" DEFAULT ") + v.toString();
}

FieldDef SqliteDialect::fieldFromColumn(const ColumnInfo& c) const {
    FieldDef f;
    f.name = c.name;
    f.required = c.notNull;
    const QString t = c.declaredType.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("^(?:VAR)?CHAR(?:ACTER)?\\s*\\((\\d+)\\)"));
    const auto m = sized.match(t);
    if (m.hasMatch()) {
        f.type = FieldType::String;
        f.size = m.captured(1).toInt();
    } else if (t == QLatin1String("INTEGER") && c.primaryKey) {
        // The declared type of an AUTOINCREMENT column reads back without the constraint.
        f.type = FieldType::AutoInc;
    } else if (t == QLatin1String("SMALLINT")) {
        f.type = FieldType::Word;
    } else if (t == QLatin1String("BOOLEAN")) {
        f.type = FieldType::Boolean;
    } else if (t == QLatin1String("DATE")) {
        f.type = FieldType::Date;
    } else if (t == QLatin1String("TIME")) {
        f.type = FieldType::Time;
    } else if (t == QLatin1String("DATETIME") || t == QLatin1String("TIMESTAMP")) {
        f.type = FieldType::DateTime;
    } else if (t == QLatin1String("DOUBLE PRECISION") || t.startsWith(QLatin1String("DECIMAL")) ||
               t.startsWith(QLatin1String("NUMERIC")) || t == QLatin1String("MONEY")) {
        f.type = FieldType::Currency;
    } else if (t.contains(QLatin1String("INT"))) {
        f.type = FieldType::Integer;
    } else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
               t.contains(QLatin1String("DOUB"))) {
        f.type = FieldType::Float;
    } else {
        f.type = FieldType::String;
    }
    const QString& dflt = c.defaultText;
    if (!dflt.isEmpty()) {
        if (dflt.contains(QLatin1String("now"), Qt::CaseInsensitive) ||
            dflt.contains(QLatin1String("CURRENT_TIMESTAMP"), Qt::CaseInsensitive))
            f.defaultValue = QStringLiteral("CURRENT_TIMESTAMP");
        else if (f.type == FieldType::Boolean)
            f.defaultValue = dflt == QLatin1String("0") ? QStringLiteral("False") : QStringLiteral("True");
        else {
            QString v = dflt;
            if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
                v = v.mid(1, v.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
            f.defaultValue = v;
        }
    }
    return f;
}

QString SqliteDialect::rowId() const {
    return QStringLiteral("rowid");
}

QString SqliteDialect::caselessCompare(const QString& left, const QString& op, const QString& right) const {
    return left + QLatin1Char(' ') + op + QLatin1Char(' ') + right + QStringLiteral(" COLLATE NOCASE");
}

QString SqliteDialect::caselessKey(const QString& expression) const {
    return expression + QStringLiteral(" COLLATE NOCASE");
}

QString SqliteDialect::caselessLike(const QString& text, const QString& pattern) const {
    // SQLite's LIKE ignores the case of ASCII letters already.
    return text + QStringLiteral(" LIKE ") + pattern;
}

QString SqliteDialect::upper(const QString& expression) const {
    // Folds ASCII letters only; callers that compare upper-case both sides.
    return QStringLiteral("UPPER(") + expression + QLatin1Char(')');
}

QString SqliteDialect::upsert(const QString& table, const QStringList& keyColumns,
                              const QStringList& columns) const {
    QStringList cols, marks, keys, sets;
    for (const QString& c : columns) {
        cols << quote(c);
        marks << QStringLiteral("?");
        if (!keyColumns.contains(c, Qt::CaseInsensitive))
            sets << quote(c) + QStringLiteral(" = excluded.") + quote(c);
    }
    for (const QString& k : keyColumns)
        keys << quote(k);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO %5")
        .arg(quote(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
             keys.join(QStringLiteral(", ")),
             sets.isEmpty() ? QStringLiteral("NOTHING")
                            : QStringLiteral("UPDATE SET ") + sets.join(QStringLiteral(", ")));
}

QString SqliteDialect::quickCheckQuery(int maxProblems) const {
    return QStringLiteral("PRAGMA quick_check(%1)").arg(maxProblems);
}

QString SqliteDialect::integrityCheckQuery(const QString& table) const {
    return table.isEmpty() ? QStringLiteral("PRAGMA integrity_check")
                           : QStringLiteral("PRAGMA integrity_check(%1)").arg(quote(table));
}

QString SqliteDialect::rebuildIndexesStatement(const QString& table) const {
    return QStringLiteral("REINDEX %1").arg(quote(table));
}

QString SqliteDialect::unindexedScanQuery(const QString& table) const {
    return QStringLiteral("SELECT * FROM %1 NOT INDEXED").arg(quote(table));
}

// Unreadable index pages cannot be cleared by REINDEX: the index entries leave the schema
// (their pages become free space) and the schema version goes up, so that every other
// connection rereads the schema.
void SqliteDialect::forgetIndexes(TDatabase& db, const QString& table) const {
    TransactionGuard tx(db);
    const int version = db.scalar(QStringLiteral("PRAGMA schema_version")).toInt();
    db.execDirect(QStringLiteral("PRAGMA writable_schema=ON"));
    QSqlQuery q(db.sqlDatabase());
    q.prepare(
        QStringLiteral("DELETE FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE AND "
                       "sql IS NOT NULL"));
    q.addBindValue(table);
    const bool ok = q.exec();
    const QSqlError err = q.lastError();
    q.finish();
    db.execDirect(QStringLiteral("PRAGMA schema_version=%1").arg(version + 1));
    db.execDirect(QStringLiteral("PRAGMA writable_schema=OFF"));
    if (!ok) throw engineErrorFrom(err);
    tx.commit();
}

QString SqliteDialect::snapshotInto() const {
    return QStringLiteral("VACUUM INTO ?");
}

QString SqliteDialect::compactStatement() const {
    return QStringLiteral("VACUUM");
}

QString SqliteDialect::analyzeStatement() const {
    return QStringLiteral("ANALYZE");
}

} // namespace qv
