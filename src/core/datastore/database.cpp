/*
 * Holds one Qt SQL connection to a SQLite file, an in-memory SQLite database or a PostgreSQL
 * server, and runs statements and nested transactions on it. Each way of connecting picks the
 * dialect and leads to openWith(), which opens, applies the session settings and records why a
 * failure happened. Statements go through a cache of prepared queries or straight to the driver,
 * and driver errors become EngineError. Disconnecting clears the cache and the transaction depth,
 * so no query reference may outlive the connection.
 */
#include "core/datastore/database.h"

#include "core/datastore/datafolder.h"
#include "core/datastore/dbserver.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/serverdialect.h"
#include "core/datastore/sqldialect.h"
#include "core/datastore/storage.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <atomic>
#include <functional>

namespace qv {
namespace {

// Qt registers connections by name, and a second one under the same name replaces the first. The
// atomic counter keeps two objects with one base apart: qv-Quorvin-1, then qv-Quorvin-2.
QString nextConnectionName(const QString& base) {
    static std::atomic_int counter{0};
    return QStringLiteral("qv-%1-%2").arg(base).arg(++counter);
}

// What the next connect() on this thread opens instead of what the folder's settings name
// (ConnectServer, ConnectFolderFile).
thread_local const ServerSettings* t_server = nullptr;
thread_local bool t_folderFile = false;

// Clears the thread's connect target even when connect() throws. It resets to the defaults, not to
// the previous values, so these scopes must not be nested. Only a pointer is kept: the settings
// must outlive the object.
struct ConnectAs {
    ConnectAs(const ServerSettings* server, bool folderFile) {
        t_server = server;
        t_folderFile = folderFile;
    }
    ~ConnectAs() {
        t_server = nullptr;
        t_folderFile = false;
    }
};

// Runs a statement; on a server inside a transaction a failed statement is undone alone (as on
// the embedded engine) instead of spoiling the whole transaction.
bool runGuarded(const QSqlDatabase& db, bool guard, const std::function<bool()>& run) {
    if (!guard) return run();
    QSqlQuery control(db);
    if (!control.exec(QStringLiteral("SAVEPOINT qv_statement"))) return run();
    const bool ok = run();
    // Rolling back to a savepoint leaves it defined, so the failure branch releases it too. A
    // separate query object does this, which leaves the failed statement's error in the caller's
    // query.
    control.exec(ok ? QStringLiteral("RELEASE SAVEPOINT qv_statement")
                    : QStringLiteral("ROLLBACK TO SAVEPOINT qv_statement; RELEASE SAVEPOINT qv_statement"));
    return ok;
}

bool isWrite(const QString& sql) {
    // Seven characters cover the six-letter keywords: "  insert into T" gives "INSERT ", a write.
    // A write that starts with WITH or a comment is not recognised, and run() opens no transaction
    // for it.
    const QString head = sql.trimmed().left(7).toUpper();
    return head.startsWith(QLatin1String("INSERT")) || head.startsWith(QLatin1String("UPDATE")) ||
           head.startsWith(QLatin1String("DELETE"));
}

// Transaction control, never kept prepared on a server.
void control(TDatabase& db, const QString& sql) {
    if (FormsOf(db.dialect()).isServer())
        db.execDirect(sql);
    else
        db.exec(sql);
}

} // namespace

void ConnectServer(TDatabase& db, const ServerSettings& server) {
    const ConnectAs as(&server, false);
    db.connect();
}

void ConnectFolderFile(TDatabase& db, bool create) {
    const ConnectAs as(nullptr, true);
    db.connect(create);
}

ServerSettings ServerOf(const TDatabase& db) {
    ServerSettings s;
    if (!FormsOf(db.dialect()).isServer()) return s;
    const QSqlDatabase q = db.sqlDatabase();
    s.server = true;
    s.host = q.hostName();
    s.port = q.port();
    s.database = q.databaseName();
    s.user = q.userName();
    return s;
}

QString DatabaseLocation(const TDatabase& db) {
    if (FormsOf(db.dialect()).isServer()) return ServerOf(db).describe();
    if (db.inMemory()) return db.databaseName();
    return QDir::toNativeSeparators(db.fileName());
}

TDatabase::TDatabase(const QString& databaseName)
    : m_name(databaseName), m_dialect(&SqlDialect::sqlite()),
      m_connectionName(nextConnectionName(databaseName)) {
    m_db = QSqlDatabase::addDatabase(m_dialect->driverName(), m_connectionName);
}

TDatabase::~TDatabase() {
    disconnect();
    // Qt wants no handle or query left on a connection when it is removed. disconnect() has
    // dropped the cached queries, and the empty handle lets go of the one held here.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void TDatabase::setDirectory(const QString& folder) {
    m_directory = folder;
    // An empty folder stays empty: a separator alone would name the root, and connectFile() uses
    // isEmpty() to tell that no folder was set.
    if (!m_directory.isEmpty() && !m_directory.endsWith(QLatin1Char('/')) &&
        !m_directory.endsWith(QDir::separator()))
        m_directory += QDir::separator();
}

QString TDatabase::fileName() const {
    return DatabaseFileIn(m_directory);
}

void TDatabase::openWith(const QString& databaseName, const QString& options, bool readOnly) {
    disconnect();
    m_readOnly = readOnly;
    m_db.setDatabaseName(databaseName);
    m_db.setConnectOptions(options);
    if (!m_db.open()) {
        const EngineError e =
            engineErrorFrom(m_db.lastError(), FormsOf(*m_dialect).isServer() ? QString() : fileName());
        m_lastConnectError = e.message();
        m_db.close();
        m_readOnly = false;
        throw e;
    }
    // Set before the session settings run, since execDirect() and prepared() refuse to work unless
    // connected.
    m_connected = true;
    try {
        applySessionSettings();
    } catch (const EngineError& e) {
        m_lastConnectError = e.message();
        disconnect();
        throw;
    }
    m_lastConnectError.clear();
}

void TDatabase::connect(bool create) {
    connectFile(create, false);
}

void TDatabase::connectReadOnly() {
    connectFile(false, true);
}

void TDatabase::connectFile(bool create, bool readOnly) {
    m_inMemory = false;
    // The engine: a server the caller names, the one the folder's settings name, or the file.
    ServerSettings server;
    // A server given by ConnectServer() comes first. The folder's settings are read only when
    // neither override is set, and unusable settings stop the connect instead of falling back to
    // the file.
    if (t_server) {
        server = *t_server;
    } else if (!t_folderFile && !m_directory.isEmpty()) {
        QString why;
        if (!ReadServerSettings(m_directory, &server, &why)) {
            m_lastConnectError = QStringLiteral("The database settings in %1 cannot be used: %2")
                                     .arg(QDir::toNativeSeparators(DataSettingsFileIn(m_directory)), why);
            throw EngineError(EngineCode::NotFound, m_lastConnectError);
        }
    }
    const SqlDialect& wanted = server.isServer() ? PostgresSqlDialect() : SqlDialect::sqlite();
    // Dialects are compared by address. A Qt connection is tied to its driver, so another engine
    // needs a new connection under a new name.
    if (m_dialect != &wanted) {
        disconnect();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        m_dialect = &wanted;
        m_connectionName = nextConnectionName(m_name);
        m_db = QSqlDatabase::addDatabase(m_dialect->driverName(), m_connectionName);
    }
    if (server.isServer()) {
        disconnect();
        m_db.setHostName(server.host);
        m_db.setPort(server.port);
        m_db.setUserName(server.user);
        m_db.setPassword(QString());
        QString options = m_dialect->connectOptions(false, m_busyTimeout);
        if (!server.passwordFile.isEmpty()) {
            QString file = server.passwordFile;
            // Backslashes are doubled before quotes are escaped, or the backslash added for a
            // quote would itself be doubled: d:\it's becomes d:\\it\'s.
            file.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
            options += QStringLiteral(";passfile='%1'").arg(file);
        }
        try {
            openWith(server.database, options);
        } catch (const EngineError& e) {
            m_lastConnectError = QStringLiteral("The %1 cannot be used: %2").arg(server.describe(), e.message());
            throw EngineError(e.code(), m_lastConnectError, e.nativeCode());
        }
        return;
    }
    if (m_directory.isEmpty()) {
        m_lastConnectError = QStringLiteral("No data folder is set");
        throw EngineError(EngineCode::NotFound, m_lastConnectError);
    }
    const QString path = QFileInfo(fileName()).absoluteFilePath();
    if (!create && !QFileInfo::exists(path)) {
        m_lastConnectError =
            QStringLiteral("The database %1 does not exist").arg(QDir::toNativeSeparators(path));
        throw EngineError(EngineCode::NotFound, m_lastConnectError);
    }
    // A share mounted read-only, or a file or folder without write access: the journal could not
    // be made, so every write would fail half-way. Such a database is only read.
    if (!readOnly && QFileInfo::exists(path))
        readOnly = !QFileInfo(path).isWritable() || !QFileInfo(QFileInfo(path).absolutePath()).isWritable();
    // A URI with mode=rw keeps the driver from creating an empty file where none should be.
    const QString mode = readOnly ? QStringLiteral("?mode=ro")
                         : create ? QStringLiteral("?mode=rwc")
                                  : QStringLiteral("?mode=rw");
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + mode;
    openWith(uri, m_dialect->connectOptions(readOnly, m_busyTimeout), readOnly);
}

void TDatabase::connectInMemory() {
    if (m_dialect != &SqlDialect::sqlite()) {
        disconnect();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        m_dialect = &SqlDialect::sqlite();
        m_connectionName = nextConnectionName(m_name);
        m_db = QSqlDatabase::addDatabase(m_dialect->driverName(), m_connectionName);
    }
    m_inMemory = true;
    openWith(QStringLiteral(":memory:"), QString());
}

void TDatabase::applySessionSettings() {
    // A read-only connection cannot change the journal mode; it only reads.
    if (!m_inMemory && !m_readOnly)
        for (const QString& s : m_dialect->sessionStatements(m_busyTimeout))
            execDirect(s);
    // A file that is not a database fails here rather than at first use.
    scalar(m_dialect->probeStatement());
}

// The rollback uses a plain query, which reports failure by its return value, so the destructor
// gets no exception from it. The order matters: roll back while the connection is open, drop the
// cached queries, then close.
void TDatabase::disconnect() {
    if (m_depth > 0 && m_connected) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
    m_depth = 0;
    m_cache.clear();
    if (m_db.isOpen()) m_db.close();
    m_connected = false;
    m_readOnly = false;
}

void TDatabase::setBusyTimeout(int ms) {
    m_busyTimeout = ms;
    if (m_connected && !m_inMemory) execDirect(m_dialect->busyTimeoutStatement(ms));
}

void TDatabase::requireConnected() const {
    if (!m_connected) {
        QString msg = QStringLiteral("The database %1 is not connected").arg(m_name);
        if (!m_lastConnectError.isEmpty()) msg += QStringLiteral(": ") + m_lastConnectError;
        throw EngineError(EngineCode::TableNotOpen, msg);
    }
}

// Keyed by the caller's text, before the dialect rewrites it. Callers with the same SQL share one
// query, so finish reading before that text runs again. A statement that fails to prepare is not
// cached.
QSqlQuery& TDatabase::prepared(const QString& sql) {
    requireConnected();
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) return **it;
    const DialectForms& forms = FormsOf(*m_dialect);
    auto q = std::make_shared<QSqlQuery>(m_db);
    // A server's driver streams a forward-only result row by row and drops the rest of it when
    // another statement runs on the connection; here statements are read while others run.
    q->setForwardOnly(!forms.isServer());
    if (!q->prepare(forms.statementText(sql))) {
        const QSqlError err = q->lastError();
        throw engineErrorFrom(err, engineCodeOf(err) == EngineCode::SqlError ? sql : QString());
    }
    m_cache.insert(sql, q);
    return *q;
}

void TDatabase::run(QSqlQuery& q, const QVariantList& binds, const QString& context) {
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, bindForm(binds[i]));
    const bool server = FormsOf(*m_dialect).isServer();
    // The guard takes the dialect's write lock, if it has one, and rolls back when the error below
    // is thrown. On a server its own statements go through execDirect(), so they do not come back
    // into run().
    if (server && m_depth == 0 && isWrite(q.lastQuery())) {
        // A write of its own waits for the writer of the moment, as on the embedded engine.
        TransactionGuard tx(*this);
        if (!q.exec()) {
            // Read before finish(), which clears the query's last error.
            const QSqlError err = q.lastError();
            q.finish();
            throw engineErrorFrom(err, engineCodeOf(err) == EngineCode::SqlError ? context : QString());
        }
        tx.commit();
        return;
    }
    // Outside a transaction there is nothing to spoil, and PostgreSQL refuses a savepoint there.
    if (!runGuarded(m_db, m_depth > 0 && server, [&] { return q.exec(); })) {
        const QSqlError err = q.lastError();
        q.finish();
        throw engineErrorFrom(err, engineCodeOf(err) == EngineCode::SqlError ? context : QString());
    }
}

void TDatabase::execDirect(const QString& sql) {
    requireConnected();
    QSqlQuery q(m_db);
    if (!q.exec(FormsOf(*m_dialect).statementText(sql))) throw engineErrorFrom(q.lastError());
}

qint64 TDatabase::exec(const QString& sql, const QVariantList& binds) {
    const DialectForms& forms = FormsOf(*m_dialect);
    if (!forms.canPrepare(sql)) {
        // Definitions and settings run as written (the engine keeps no plan for them).
        requireConnected();
        if (!binds.isEmpty())
            throw EngineError(EngineCode::SqlError,
                              QStringLiteral("Values cannot be bound to this statement (%1)").arg(sql));
        QSqlQuery q(m_db);
        const QString text = forms.statementText(sql);
        if (!runGuarded(m_db, m_depth > 0, [&] { return q.exec(text); })) {
            const QSqlError err = q.lastError();
            throw engineErrorFrom(err, engineCodeOf(err) == EngineCode::SqlError ? sql : QString());
        }
        return q.numRowsAffected();
    }
    QSqlQuery& q = prepared(sql);
    run(q, binds, sql);
    // Taken before finish(), after which the query is inactive and reports -1.
    const qint64 n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant TDatabase::scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery& q = prepared(sql);
    run(q, binds, sql);
    QVariant v;
    if (q.next()) v = q.value(0);
    // next() returns false both after the last row and when reading fails; the error tells which.
    // finish() then frees the statement, which on SQLite could otherwise keep its read lock.
    const QSqlError err = q.lastError();
    q.finish();
    if (err.type() != QSqlError::NoError) throw engineErrorFrom(err);
    return v;
}

QVariantList TDatabase::column(const QString& sql, const QVariantList& binds) {
    QSqlQuery& q = prepared(sql);
    run(q, binds, sql);
    // The rows are copied out before returning, so the caller may run other statements, even the
    // same SQL, while going through them.
    QVariantList out;
    while (q.next())
        out << q.value(0);
    const QSqlError err = q.lastError();
    q.finish();
    if (err.type() != QSqlError::NoError) throw engineErrorFrom(err);
    return out;
}

qint64 TDatabase::lastInsertId() {
    return scalar(m_dialect->lastInsertIdQuery()).toLongLong();
}

QString TDatabase::tableName(const QString& table) {
    return scalar(m_dialect->tableNameQuery(), {table}).toString();
}

bool TDatabase::tableExists(const QString& table) {
    return !tableName(table).isEmpty();
}

QStringList TDatabase::tableNames() {
    QStringList out;
    for (const QVariant& v : column(m_dialect->tableNamesQuery()))
        out << v.toString();
    return out;
}

void TDatabase::startTransaction() {
    // Depth 0 begins the real transaction, depth 2 sets savepoint qv2. The depth grows only after
    // success, so a failed start needs no matching commit or rollback.
    control(*this, m_depth == 0 ? m_dialect->beginWriteTransaction() : QStringLiteral("SAVEPOINT qv%1").arg(m_depth));
    const QString lock = FormsOf(*m_dialect).writeLockStatement();
    if (m_depth == 0 && !lock.isEmpty()) {
        try {
            execDirect(lock);
        } catch (...) {
            try {
                // The transaction has begun but m_depth is still 0, so rollback() would do
                // nothing. A second failure is swallowed to let the lock's own error through.
                control(*this, QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            throw;
        }
    }
    ++m_depth;
}

void TDatabase::commit() {
    if (m_depth <= 0) return;
    if (m_depth == 1) {
        try {
            control(*this, QStringLiteral("COMMIT"));
        } catch (...) {
            try {
                // A failed COMMIT, as when SQLite is busy, can leave the transaction open. This
                // ends it and brings the depth to 0.
                rollback();
            } catch (...) {
            }
            throw;
        }
    } else {
        // Level 3 was opened as qv2, hence the minus one. Its work is still lost if an enclosing
        // level rolls back.
        control(*this, QStringLiteral("RELEASE qv%1").arg(m_depth - 1));
    }
    --m_depth;
}

void TDatabase::rollback() {
    if (m_depth <= 0) return;
    // Lowered first, so the depth drops even if the statement fails, and the number matches the
    // savepoint: depth 2 becomes 1 and qv1 is undone. ROLLBACK TO keeps the savepoint, so it is
    // released as well.
    --m_depth;
    if (m_depth == 0) {
        control(*this, QStringLiteral("ROLLBACK"));
    } else {
        control(*this, QStringLiteral("ROLLBACK TO qv%1").arg(m_depth));
        control(*this, QStringLiteral("RELEASE qv%1").arg(m_depth));
    }
}

TransactionGuard::TransactionGuard(TDatabase& db) : m_db(db) {
    m_db.startTransaction();
}

TransactionGuard::~TransactionGuard() {
    if (!m_open) return;
    try {
        m_db.rollback();
    } catch (...) {
        // A rollback that fails leaves nothing to undo; never throw from a destructor.
    }
}

void TransactionGuard::commit() {
    if (!m_open) return;
    // Cleared before the call, so the destructor does not follow a commit attempt with a rollback.
    // A failed outermost commit has already rolled back by itself.
    m_open = false;
    m_db.commit();
}

void TransactionGuard::rollback() {
    if (!m_open) return;
    m_open = false;
    m_db.rollback();
}

} // namespace qv
