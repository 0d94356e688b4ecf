/*
 * Copies, checks and overwrites whole SQLite database files. Each operation opens short-lived
 * connections of its own through FileConnection, apart from the program's shared one, and closes
 * them on leaving the scope. SnapshotDatabase writes a new file with a statement, while
 * ReplaceDatabaseContent uses SQLite's backup interface to rewrite an existing database in place.
 * Failures are thrown as EngineError, except in CheckDatabaseFile, which turns those of its
 * integrity check into a sentence for the user.
 */
#include "core/datastore/dbsnapshot.h"

#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/sqldialect.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>
#include <sqlite3.h>

namespace qv {
namespace {

// A Qt connection to one database file for the length of a scope.
class FileConnection {
public:
    enum class Mode { ReadOnly, ReadWriteCreate };

    FileConnection(const QString& file, Mode mode) {
        // Qt finds connections by name across the whole program; the atomic counter keeps names
        // distinct when two are open at once or on different threads.
        static std::atomic_int counter{0};
        m_name = QStringLiteral("qv-snapshot-%1").arg(++counter);
        const SqlDialect& d = SqlDialect::sqlite();
        QSqlDatabase db = QSqlDatabase::addDatabase(d.driverName(), m_name);
        const bool readOnly = mode == Mode::ReadOnly;
        // The path goes in as an encoded URI, so a '?' or '#' in a folder name is not taken for
        // the start of the options. mode=ro fails on a missing file, where mode=rwc creates it.
        db.setDatabaseName(
            QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded) +
            (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rwc")));
        db.setConnectOptions(d.connectOptions(readOnly, TDatabase::defaultBusyTimeout));
        if (!db.open()) throw engineErrorFrom(db.lastError(), QDir::toNativeSeparators(file));
    }
    ~FileConnection() {
        // Qt wants no handle or query left in use when a connection is removed. The temporary
        // handle ends with this statement, and queries from exec must be destroyed before this
        // object.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    // Looked up by name at each call; a handle kept as a member would still be alive during
    // removeDatabase.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Runs a statement; throws EngineError. The query is returned positioned before its first row.
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {}) const {
        QSqlQuery q(db());
        if (!q.prepare(sql)) throw engineErrorFrom(q.lastError(), sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec()) throw engineErrorFrom(q.lastError(), sql);
        return q;
    }

    // The pointer belongs to the Qt driver: it is valid only while this connection is open, and
    // callers must not close it.
    sqlite3* handle() const {
        const QVariant v = db().driver()->handle();
        if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
            throw EngineError(EngineCode::General, QStringLiteral("The database driver is not SQLite"));
        return *static_cast<sqlite3* const*>(v.constData());
    }

private:
    QString m_name;
};

int engineCodeOfSqlite(int rc) {
    // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
        return EngineCode::Locked;
    case SQLITE_NOTADB:
        return EngineCode::HeaderCorrupt;
    case SQLITE_CORRUPT:
        return EngineCode::FileCorrupt;
    case SQLITE_IOERR:
    case SQLITE_FULL:
        return EngineCode::WriteError;
    default:
        return EngineCode::General;
    }
}

} // namespace

void SnapshotDatabase(const QString& databaseFile, const QString& target) {
    // Tested first so that a missing file is reported as NotFound and not as a failure to open.
    if (!QFileInfo(databaseFile).isFile())
        throw EngineError(
            EngineCode::NotFound,
            QStringLiteral("The database %1 does not exist").arg(QDir::toNativeSeparators(databaseFile)));
    FileConnection source(databaseFile, FileConnection::Mode::ReadOnly);
    source.exec(SqlDialect::sqlite().snapshotInto(),
                {QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath())});
}

// Returns an empty string when the file passes. The integrity check comes first, and its
// connection is closed before the tables are looked for.
QString CheckDatabaseFile(const QString& file) {
    try {
        FileConnection db(file, FileConnection::Mode::ReadOnly);
        QSqlQuery q = db.exec(SqlDialect::sqlite().integrityCheckQuery(QString()));
        const QString first = q.next() ? q.value(0).toString() : QString();
        // A sound database answers with the single row "ok"; a result without rows also counts as
        // failed.
        if (first != QLatin1String("ok"))
            return QStringLiteral("The database fails its integrity check (%1).").arg(first);
    } catch (const EngineError& e) {
        if (e.code() == EngineCode::HeaderCorrupt || e.code() == EngineCode::FileCorrupt)
            return QStringLiteral("The file is not a readable database.");
        return QStringLiteral("The database cannot be read: %1").arg(e.message());
    }
    const QStringList missing = MissingDataTablesInFile(file);
    if (!missing.isEmpty())
        return QStringLiteral("The database lacks the tables %1.").arg(missing.join(QStringLiteral(", ")));
    return {};
}

void ReplaceDatabaseContent(const QString& liveFile, const QString& sourceFile) {
    // Opened before the live file, so a source that cannot be opened throws before the live
    // database is touched or created.
    FileConnection source(sourceFile, FileConnection::Mode::ReadOnly);
    FileConnection live(liveFile, FileConnection::Mode::ReadWriteCreate);
    // The same journal as every other connection of the program, and the strongest syncing:
    // the copy must survive a power cut as a whole.
    for (const QString& s : SqlDialect::sqlite().sessionStatements(TDatabase::defaultBusyTimeout))
        live.exec(s);

    sqlite3* to = live.handle();
    sqlite3_backup* copy = sqlite3_backup_init(to, "main", source.handle(), "main");
    // SQLite leaves the reason for a failed start on the destination connection, hence the error
    // is read from there.
    if (!copy)
        throw EngineError(engineCodeOfSqlite(sqlite3_extended_errcode(to)),
                          QString::fromUtf8(sqlite3_errmsg(to)));
    // One step copies every page in one write transaction; the busy timeout of the live
    // connection is how long another program's lock is waited for.
    const int rc = sqlite3_backup_step(copy, -1);
    // Called before any throw, because it frees the copy object and rolls back the live file's
    // write transaction if the step did not complete.
    const int finished = sqlite3_backup_finish(copy);
    // The step's result is judged before that of finish, since finish can repeat an error from the
    // step.
    if (rc != SQLITE_DONE) {
        const int code = engineCodeOfSqlite(rc);
        if (code == EngineCode::Locked)
            throw EngineError(code, QStringLiteral("The database %1 is in use by another program")
                                        .arg(QDir::toNativeSeparators(liveFile)));
        throw EngineError(code, QString::fromUtf8(sqlite3_errstr(rc)));
    }
    if (finished != SQLITE_OK)
        throw EngineError(engineCodeOfSqlite(finished), QString::fromUtf8(sqlite3_errstr(finished)));
}

} // namespace qv
