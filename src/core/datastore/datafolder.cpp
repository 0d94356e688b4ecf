/*
 * Tells whether a folder holds usable data, and sets up a blank one. An inspection reads the
 * folder's settings first: a named server is probed through TDatabase, otherwise the SQLite file
 * is opened under a throwaway connection name, and the tables found are compared, ignoring case,
 * with the required list. Driver failures are sorted into states that describe() turns into text
 * for the user. The check of a lone file stands apart and opens it read-only itself.
 */
#include "core/datastore/datafolder.h"

#include "core/datastore/database.h"
#include "core/datastore/dbserver.h"
#include "core/datastore/ddl.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/schema.h"
#include "core/datastore/sqldialect.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>

namespace qv {
namespace {

QString withSeparator(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder;
    return folder + QDir::separator();
}

using State = DataFolderCheck::State;

State stateOf(const QSqlError& error, bool hadJournal) {
    bool ok = false;
    // The low byte of a SQLite extended code is its primary code: 266, a failed read, gives 10. A
    // code that is not a number becomes -1 and ends as Damaged.
    const int native = error.nativeErrorCode().toInt(&ok);
    switch (ok ? native & 0xff : -1) {
    case 5: // busy
    case 6: // locked
        return State::Busy;
    case 8:  // read-only: a hot journal that cannot be rolled back
    case 10: // I/O error while rolling back
    case 14: // the journal cannot be opened
        // These codes point to an unfinished rollback only if a journal was there before the open.
        return hadJournal ? State::NeedsRecovery : State::Damaged;
    default:
        return State::Damaged;
    }
}

QString errorText(const QSqlError& error) {
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

// The folder's settings name a database server (or settings that cannot be used).
bool namesServer(const QString& folder) {
    ServerSettings server;
    QString why;
    // Settings that cannot be used count as a server, so describe() does not tell the user to
    // restore a file that may not be in use.
    return !ReadServerSettings(withSeparator(folder), &server, &why) || server.isServer();
}

// A folder whose settings name a database server: never a file in its place.
DataFolderCheck inspectServer(const QString& folder, int busyTimeoutMs) {
    DataFolderCheck r;
    // Starts with every required table missing, which stays the answer if connecting fails.
    r.missing = RequiredTableNames();
    QSet<QString> tables;
    try {
        TDatabase db(QStringLiteral("Probe"));
        db.setBusyTimeout(busyTimeoutMs);
        db.setDirectory(folder);
        db.connect();
        r.file = DatabaseLocation(db);
        for (const QString& t : db.tableNames())
            tables.insert(t.toLower());
    } catch (const EngineError& e) {
        r.state = e.inUse() ? State::Busy : State::Damaged;
        r.detail = e.message();
        return r;
    }
    r.state = State::Ready;
    r.missing.clear();
    for (const QString& t : RequiredTableNames())
        if (!tables.contains(t.toLower())) r.missing << t;
    if (!r.missing.isEmpty()) r.state = State::Incomplete;
    return r;
}

} // namespace

BlankFolderHook& BlankDataFolderHook() {
    // Created at first use. Through the returned reference a caller installs the function that
    // CreateBlankDataFolder() runs.
    static BlankFolderHook hook;
    return hook;
}

QString DataFolderCheck::describe(const QString& folder) const {
    const QString where = QDir::toNativeSeparators(folder);
    const QString db = QDir::toNativeSeparators(file);
    switch (state) {
    case State::Ready:
        return {};
    case State::NoDatabase:
        return QStringLiteral("%1 is not a data folder: it holds no %2")
            .arg(where, TDatabase::databaseFileName());
    case State::Incomplete:
        return QStringLiteral("%1 is not a complete data folder: its database lacks the tables %2")
            .arg(where, missing.join(QStringLiteral(", ")));
    case State::Busy:
        return QStringLiteral("the data in %1 is in use by another workstation (engine error %2: %3); try "
                              "again in a moment")
            .arg(where)
            .arg(EngineCode::Locked)
            .arg(detail);
    case State::Damaged:
        // Damaged covers both engines, so the settings are read again to pick the wording.
        if (namesServer(folder))
            return QStringLiteral("the database server named by the data folder %1 cannot be used (%2)")
                .arg(where, detail);
        return QStringLiteral("the database %1 is damaged and cannot be read (%2); restore it from a backup")
            .arg(db, detail);
    case State::NeedsRecovery:
        return QStringLiteral("the database %1 was left half-written by a program that stopped, and its "
                              "journal cannot be rolled back because the folder cannot be written (%2); open "
                              "it once from a workstation with write access")
            .arg(db, detail);
    }
    return {};
}

DataFolderCheck InspectDataFolder(const QString& folder, int busyTimeoutMs) {
    DataFolderCheck r;
    r.missing = RequiredTableNames();
    if (folder.trimmed().isEmpty()) return r;
    ServerSettings server;
    QString why;
    // Unusable settings end the check here: the file is not tried, since the folder may belong to
    // a server.
    if (!ReadServerSettings(withSeparator(folder), &server, &why)) {
        r.state = State::Damaged;
        r.detail = why;
        return r;
    }
    if (server.isServer()) return inspectServer(folder, busyTimeoutMs);
    r.file = DatabaseFileIn(withSeparator(folder));
    const QFileInfo info(r.file);
    if (!info.isFile()) return r;
    const QString journal = r.file + QStringLiteral("-journal");
    // size() is 0 for a missing file, so one test covers a missing and an empty journal. It must
    // come before the open, because SQLite may roll the journal back and remove it during the
    // query.
    const bool hadJournal = QFileInfo(journal).size() > 0;
    r.readOnly = !info.isWritable() || !QFileInfo(info.absolutePath()).isWritable();

    static std::atomic_int counter{0};
    const QString name = QStringLiteral("qv-probe-%1").arg(++counter);
    QSet<QString> tables;
    {
        const SqlDialect& d = SqlDialect::sqlite();
        QSqlDatabase db = QSqlDatabase::addDatabase(d.driverName(), name);
        // Read-write where possible: only a writer can roll back the journal of an interrupted
        // write, and a database that needs that cannot be read until it is done.
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           (r.readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
        db.setConnectOptions(d.connectOptions(r.readOnly, busyTimeoutMs));
        if (!db.open()) {
            r.state = stateOf(db.lastError(), hadJournal);
            r.detail = errorText(db.lastError());
        } else {
            QSqlQuery q(db);
            // SQLite opens a file without reading it, so damage, a lock or a leftover journal
            // often shows first at this query. Hence both failures go through stateOf().
            if (q.exec(d.tableNamesQuery())) {
                while (q.next())
                    tables.insert(q.value(0).toString().toLower());
                r.state = State::Ready;
            } else {
                r.state = stateOf(q.lastError(), hadJournal);
                r.detail = errorText(q.lastError());
            }
        }
        db.close();
    }
    // Comes after the inner block, so that the handle and its query are gone by then; Qt warns
    // when a removed connection is still in use.
    QSqlDatabase::removeDatabase(name);
    if (r.state != State::Ready) return r;

    // A journal of 4096 bytes before the query and none after it means that reading the tables
    // rolled back the interrupted write.
    r.recovered = hadJournal && QFileInfo(journal).size() == 0;
    r.missing.clear();
    for (const QString& t : RequiredTableNames())
        if (!tables.contains(t.toLower())) r.missing << t;
    if (!r.missing.isEmpty()) r.state = State::Incomplete;
    return r;
}

QString DatabaseFileIn(const QString& folder) {
    const QString dir = withSeparator(folder);
    const QString standard = dir + TDatabase::databaseFileName();
    if (dir.isEmpty() || QFileInfo::exists(standard)) return standard;
    // On a case-sensitive file system the file may be called QUORVIN.DB; it is looked for only
    // when the exact name is absent. With no match the standard name is returned, so a new
    // database gets that name.
    const QStringList found = QDir(dir).entryList({TDatabase::databaseFileName()}, QDir::Files | QDir::Hidden,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QString& f : found)
        if (f.compare(TDatabase::databaseFileName(), Qt::CaseInsensitive) == 0) return dir + f;
    return standard;
}

QStringList MissingDataTables(const QString& folder) {
    return InspectDataFolder(folder).missing;
}

// A file that is missing or cannot be read gives the whole required list, the same as an empty
// database, so the caller cannot tell these apart.
QStringList MissingDataTablesInFile(const QString& file) {
    // A file outside any data folder (a backup being checked): read-only, nothing to recover.
    static std::atomic_int counter{0};
    const QString name = QStringLiteral("qv-probe-file-%1").arg(++counter);
    QSet<QString> tables;
    if (QFileInfo(file).isFile()) {
        const SqlDialect& d = SqlDialect::sqlite();
        QSqlDatabase db = QSqlDatabase::addDatabase(d.driverName(), name);
        db.setDatabaseName(
            QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded) +
            QStringLiteral("?mode=ro"));
        db.setConnectOptions(d.connectOptions(true, TDatabase::defaultBusyTimeout));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(d.tableNamesQuery()))
                while (q.next())
                    tables.insert(q.value(0).toString().toLower());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    QStringList missing;
    for (const QString& t : RequiredTableNames())
        if (!tables.contains(t.toLower())) missing << t;
    return missing;
}

bool HasDataFiles(const QString& folder) {
    // Not a cheap test: it can open the database, wait for a lock and roll back a leftover
    // journal.
    return InspectDataFolder(folder).ready();
}

void CreateBlankDataFolder(const QString& folder) {
    if (folder.trimmed().isEmpty())
        throw EngineError(EngineCode::NotFound, QStringLiteral("No data folder was given"));
    if (!QDir().mkpath(folder))
        throw EngineError(
            EngineCode::Locked,
            QStringLiteral("The folder %1 could not be created").arg(QDir::toNativeSeparators(folder)));
    // Runs before connect(), which reads the folder's settings, so settings put there by the hook
    // decide which engine gets the tables.
    if (BlankDataFolderHook()) BlankDataFolderHook()(folder);
    TDatabase db;
    db.setDirectory(folder);
    // The flag creates a missing file when the folder names no server. For a server it has no
    // effect, and the database must already exist.
    db.connect(true);
    CreateMissingTables(db);
    db.disconnect();
}

} // namespace qv
