#include "core/datastore/datafolder.h"

#include "core/datastore/database.h"
#include "core/datastore/ddl.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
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

// Table names of a database file, lower-cased; empty when it cannot be read.
QSet<QString> tablesOf(const QString& file) {
    static std::atomic_int counter{0};
    const QString name = QStringLiteral("qv-probe-%1").arg(++counter);
    QSet<QString> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(
            QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded) +
            QStringLiteral("?mode=ro"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                                 .arg(TDatabase::defaultBusyTimeout));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
                while (q.next())
                    out.insert(q.value(0).toString().toLower());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

} // namespace

QString DatabaseFileIn(const QString& folder) {
    const QString dir = withSeparator(folder);
    const QString standard = dir + TDatabase::databaseFileName();
    if (dir.isEmpty() || QFileInfo::exists(standard)) return standard;
    const QStringList found = QDir(dir).entryList({TDatabase::databaseFileName()}, QDir::Files | QDir::Hidden,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QString& f : found)
        if (f.compare(TDatabase::databaseFileName(), Qt::CaseInsensitive) == 0) return dir + f;
    return standard;
}

QStringList MissingDataTables(const QString& folder) {
    return MissingDataTablesInFile(DatabaseFileIn(folder));
}

QStringList MissingDataTablesInFile(const QString& file) {
    const QSet<QString> tables = QFileInfo(file).isFile() ? tablesOf(file) : QSet<QString>();
    QStringList missing;
    for (const QString& t : RequiredTableNames())
        if (!tables.contains(t.toLower())) missing << t;
    return missing;
}

bool HasDataFiles(const QString& folder) {
    if (folder.trimmed().isEmpty()) return false;
    return MissingDataTables(folder).isEmpty();
}

void CreateBlankDataFolder(const QString& folder) {
    if (folder.trimmed().isEmpty())
        throw EngineError(EngineCode::NotFound, QStringLiteral("No data folder was given"));
    if (!QDir().mkpath(folder))
        throw EngineError(
            EngineCode::Locked,
            QStringLiteral("The folder %1 could not be created").arg(QDir::toNativeSeparators(folder)));
    TDatabase db;
    db.setDirectory(folder);
    db.connect(true);
    CreateMissingTables(db);
    db.disconnect();
}

} // namespace qv
