/*
 * Runs SQL straight through SQLite's C interface and reads each value of the result, for use as a
 * baseline. A statement is prepared the first time its text is seen, kept in m_statements under
 * that text, and finalized by the destructor. SQLite errors in opening, preparing or stepping are
 * thrown as std::runtime_error.
 */
#include "sqlitefloor.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

namespace qvbench {

namespace {

[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

} // namespace

SqliteFloor::SqliteFloor(const QString& databaseFile) {
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail(m_db, "cannot open the database");
}

SqliteFloor::~SqliteFloor() {
    // Statements go before the connection, because sqlite3_close refuses to close while one is
    // left. A failed prepare leaves a null entry, which sqlite3_finalize ignores.
    for (sqlite3_stmt* s : std::as_const(m_statements))
        sqlite3_finalize(s);
    sqlite3_close(m_db);
}

int SqliteFloor::run(const QString& sql, const QStringList& binds) {
    // This refers to the hash entry itself, null for new text, so the prepare below stores its
    // handle directly in the cache.
    sqlite3_stmt*& stmt = m_statements[sql];
    if (!stmt) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            fail(m_db, "cannot prepare the statement");
    }
    // Binding needs a reset statement, and an earlier run that threw may have stopped midway.
    // Reset keeps old bindings, so pass the full list of values each time.
    sqlite3_reset(stmt);
    for (int i = 0; i < binds.size(); ++i) {
        const QByteArray value = binds[i].toUtf8();
        // Parameters count from 1. SQLite must copy the bytes, since value is gone before the
        // first step.
        sqlite3_bind_text(stmt, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    const int columns = sqlite3_column_count(stmt);
    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_NULL:
                break;
            default: // text and blobs: their bytes, as a reader copies them
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
            }
        }
        ++rows;
    }
    if (rc != SQLITE_DONE) fail(m_db, "the statement failed");
    sqlite3_reset(stmt);
    return rows;
}

void SqliteFloor::bareOpen(const QString& databaseFile) {
    SqliteFloor floor(databaseFile);
    // SQLite opens files lazily, so a query is needed to make it really read the database.
    benchmark::DoNotOptimize(
        floor.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")));
}

} // namespace qvbench
