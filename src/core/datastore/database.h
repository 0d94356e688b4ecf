#pragma once

// One connection to a data folder's "Quorvin.db" (or to a private in-memory database).
//
//   qv::TDatabase db;                      // its own Qt connection name
//   db.setDirectory(folder);               // the data folder; trailing separator added
//   db.connect();                          // throws qv::EngineError (11010 no file, 11013 busy, ...)
//   db.exec("UPDATE Classes SET Room = ? WHERE Room = ?", {newRoom, oldRoom});
//   {
//       qv::TransactionGuard tx(db);       // takes the write lock (SAVEPOINT when nested)
//       db.exec(...); db.exec(...);
//       tx.commit();                       // otherwise rolled back when tx goes out of scope
//   }
//
// What is particular to the engine (driver, settings on connecting, catalog queries) comes from
// dialect(). Writers wait for each other through the busy timeout; a wait that runs out is
// engine error 11013. Values always reach SQL bound, never spliced into the text.

#include "core/datastore/sqldialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

namespace qv {

class TDatabase {
public:
    // `databaseName` is the name the program knows it by ("Quorvin", or "Memory").
    explicit TDatabase(const QString& databaseName = QStringLiteral("Quorvin"));
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    static QString databaseFileName() { return QStringLiteral("Quorvin.db"); }
    static constexpr int defaultBusyTimeout = 5000; // milliseconds

    QString databaseName() const { return m_name; }
    const SqlDialect& dialect() const { return *m_dialect; }
    QString connectionName() const { return m_connectionName; }

    void setDirectory(const QString& folder); // keeps a trailing separator
    QString directory() const { return m_directory; }
    QString fileName() const; // directory() + "Quorvin.db"

    // Opens the folder's database; `create` makes the file when it is missing. A file or folder
    // that cannot be written is opened read-only (see readOnly()). Throws EngineError.
    void connect(bool create = false);
    // Opens the folder's existing database for reading only. Throws EngineError.
    void connectReadOnly();
    // Connected for reading only: the file system refuses writes, or connectReadOnly() asked so.
    bool readOnly() const { return m_readOnly; }
    // Opens a private in-memory database instead of a file.
    void connectInMemory();
    void disconnect();
    bool connected() const { return m_connected; }
    bool inMemory() const { return m_inMemory; }
    // The message of the last failed connect ("" after a successful one).
    QString lastConnectError() const { return m_lastConnectError; }

    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeout; }

    QSqlDatabase sqlDatabase() const { return m_db; }

    // A prepared statement kept for reuse on this connection (finish() it after reading).
    QSqlQuery& prepared(const QString& sql);
    // Runs one statement with positional (?) values; returns the rows affected.
    qint64 exec(const QString& sql, const QVariantList& binds = {});
    // First column of the first row (null when no row).
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    // First column of every row.
    QVariantList column(const QString& sql, const QVariantList& binds = {});
    // Binds, runs and checks a prepared statement; throws EngineError.
    void run(QSqlQuery& q, const QVariantList& binds, const QString& context = {});
    qint64 lastInsertId();
    // Runs one statement as written, not kept prepared (connection settings some engines will
    // not prepare, or that must not stay open in the statement cache).
    void execDirect(const QString& sql);

    bool tableExists(const QString& table);
    // Actual spelling of a table's name in the database ("" when absent); names match without case.
    QString tableName(const QString& table);
    QStringList tableNames();

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // Throws EngineError(TableNotOpen) unless connected.
    void requireConnected() const;

private:
    void openWith(const QString& databaseName, const QString& options, bool readOnly = false);
    void connectFile(bool create, bool readOnly);
    void applySessionSettings();

    QString m_name;
    const SqlDialect* m_dialect;
    QString m_connectionName;
    QString m_directory;
    QSqlDatabase m_db;
    bool m_connected = false;
    bool m_inMemory = false;
    bool m_readOnly = false;
    int m_busyTimeout = defaultBusyTimeout;
    int m_depth = 0;
    QString m_lastConnectError;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_cache;
};

// Runs the statements of its scope as one transaction: commit() keeps them, leaving the scope
// without commit() rolls them back. Nested guards become savepoints.
class TransactionGuard {
public:
    explicit TransactionGuard(TDatabase& db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    void commit();
    void rollback();

private:
    TDatabase& m_db;
    bool m_open = true;
};

} // namespace qv
