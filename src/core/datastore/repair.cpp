#include "core/datastore/repair.h"

#include "core/datastore/database.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qv {
namespace {

using D = SqlDialect;

// Unreadable index pages cannot be cleared by REINDEX, so the index entries are taken out of
// the schema (their pages become free space for VACUUM) and the indexes are made anew. The
// schema version is raised so that every other connection rereads the schema.
void recreateIndexes(TDatabase& db, const QString& table) {
    if (db.inTransaction() || db.inMemory())
        throw EngineError(EngineCode::IndexCorrupt,
                          QStringLiteral("The indexes of table '%1' are damaged").arg(table));
    // Only the indexes may be rebuilt: rows that cannot be read stop the repair here, before
    // anything is changed.
    {
        QSqlQuery rows(db.sqlDatabase());
        rows.setForwardOnly(true);
        bool ok = rows.exec(QStringLiteral("SELECT * FROM %1 NOT INDEXED").arg(D::quote(table)));
        while (ok && rows.next()) {
        }
        const QSqlError err = rows.lastError();
        rows.finish();
        if (!ok || err.type() != QSqlError::NoError)
            throw EngineError(EngineCode::FileCorrupt,
                              QStringLiteral("Table '%1' is damaged and could not be repaired: %2")
                                  .arg(table, err.databaseText()));
    }
    const QVariantList statements = db.column(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE "
                       "AND sql IS NOT NULL ORDER BY rowid"),
        {table});
    {
        TransactionGuard tx(db);
        const int version = db.scalar(QStringLiteral("PRAGMA schema_version")).toInt();
        db.exec(QStringLiteral("PRAGMA writable_schema=ON"));
        QSqlQuery q(db.sqlDatabase());
        q.prepare(QStringLiteral(
            "DELETE FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE AND "
            "sql IS NOT NULL"));
        q.addBindValue(table);
        const bool ok = q.exec();
        const QSqlError err = q.lastError();
        q.finish();
        db.exec(QStringLiteral("PRAGMA schema_version=%1").arg(version + 1));
        db.exec(QStringLiteral("PRAGMA writable_schema=OFF"));
        if (!ok) throw engineErrorFrom(err);
        tx.commit();
    }
    // This connection rereads the schema on reconnecting.
    db.disconnect();
    db.connect();
    TransactionGuard tx(db);
    for (const QVariant& s : statements)
        db.exec(s.toString());
    tx.commit();
    try {
        db.exec(QStringLiteral("VACUUM"));
    } catch (const EngineError&) {
        // Others have the file open; the free pages wait for a later VACUUM.
    }
}

} // namespace

QStringList CheckTable(TDatabase& db, const QString& table) {
    db.requireConnected();
    QSqlQuery q(db.sqlDatabase());
    QStringList out;
    if (!q.exec(QStringLiteral("PRAGMA integrity_check(%1)").arg(D::quote(table)))) {
        out << q.lastError().databaseText();
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    if (q.lastError().type() != QSqlError::NoError) out << q.lastError().databaseText();
    return out;
}

void RepairTable(TDatabase& db, const QString& name) {
    db.requireConnected();
    const QString table = db.tableName(name);
    if (table.isEmpty())
        throw EngineError(EngineCode::NotFound, QStringLiteral("Table '%1' does not exist").arg(name));
    try {
        db.exec(QStringLiteral("REINDEX %1").arg(D::quote(table)));
    } catch (const EngineError& e) {
        if (!isRepairCode(e.code())) throw;
        recreateIndexes(db, table);
    }
    const QStringList problems = CheckTable(db, table);
    if (problems != QStringList{QStringLiteral("ok")})
        throw EngineError(EngineCode::FileCorrupt,
                          QStringLiteral("Table '%1' is damaged and could not be repaired: %2")
                              .arg(table, problems.value(0)));
}

} // namespace qv
