#include "core/datastore/repair.h"

#include "core/datastore/database.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qv {
namespace {

// Indexes whose pages cannot be read are forgotten and made anew from their statements; the
// space they held is given back afterwards.
void recreateIndexes(TDatabase& db, const QString& table) {
    const SqlDialect& d = db.dialect();
    if (db.inTransaction() || db.inMemory())
        throw EngineError(EngineCode::IndexCorrupt,
                          QStringLiteral("The indexes of table '%1' are damaged").arg(table));
    // Only the indexes may be rebuilt: rows that cannot be read stop the repair here, before
    // anything is changed.
    {
        QSqlQuery rows(db.sqlDatabase());
        rows.setForwardOnly(true);
        bool ok = rows.exec(d.unindexedScanQuery(table));
        while (ok && rows.next()) {
        }
        const QSqlError err = rows.lastError();
        rows.finish();
        if (!ok || err.type() != QSqlError::NoError)
            throw EngineError(EngineCode::FileCorrupt,
                              QStringLiteral("Table '%1' is damaged and could not be repaired: %2")
                                  .arg(table, err.databaseText()));
    }
    QStringList statements;
    {
        QSqlQuery& q = db.prepared(d.indexesQuery());
        db.run(q, {table});
        while (q.next())
            statements << q.value(2).toString();
        q.finish();
    }
    d.forgetIndexes(db, table);
    // This connection rereads the schema on reconnecting.
    db.disconnect();
    db.connect();
    TransactionGuard tx(db);
    for (const QString& s : statements)
        db.exec(s);
    tx.commit();
    try {
        db.execDirect(d.compactStatement());
    } catch (const EngineError&) {
        // Others have the file open; the free pages wait for a later compaction.
    }
}

} // namespace

QStringList CheckTable(TDatabase& db, const QString& table) {
    db.requireConnected();
    QSqlQuery q(db.sqlDatabase());
    QStringList out;
    if (!q.exec(db.dialect().integrityCheckQuery(table))) {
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
        db.exec(db.dialect().rebuildIndexesStatement(table));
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
