/*
 * Builds and restores zip backups of a school's data folder, doing the work in a temporary folder
 * and putting finished files in place at the end. buildArchive snapshots, checks, zips and reads
 * back; WriteBackupArchive then renames the result over an exact path, while WriteBackupInto links
 * it under a free name. extractChecked is the one gate for reading an archive, shared by that
 * read-back, CheckBackupArchive and RestoreBackupArchive. A restore must pass this gate and
 * serverSchool before the live database is touched. The helpers report a problem as text, and an
 * empty string means there is none.
 */
#include "core/datastore/backup.h"

#include "core/common/files.h"

#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/dbserver.h"
#include "core/datastore/dbsnapshot.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/outputguard.h"
#include "core/datastore/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <zip.h>

namespace qv {
namespace {

QString settingsFileIn(const QString& dataFolder) {
    return IncludeTrailingSeparator(dataFolder) + QStringLiteral("Quorvin.Ini");
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// BackupResult::ok() tests for code 0, so a failure that arrives with code 0 is turned into
// General; otherwise it would read as a written backup.
BackupResult failed(int code, const QString& message) {
    BackupResult r;
    r.code = code == 0 ? EngineCode::General : code;
    r.message = message;
    return r;
}

// The database and settings entries of an archive, found by name without regard to case.
struct ArchiveEntries {
    // Both pointers refer to entries of the ZipReader given to findEntries, so they are usable
    // only while that reader lives. A null settings pointer is allowed, a null database pointer
    // always comes with a problem.
    const ZipReader::Entry* database = nullptr;
    const ZipReader::Entry* settings = nullptr;
    QString problem;
};

ArchiveEntries findEntries(const ZipReader& zip) {
    ArchiveEntries found;
    // The loop runs on after both entries are found, so that an unsafe name or a duplicate further
    // down still refuses the archive. Entries with other harmless names are ignored. As case is
    // disregarded, "Quorvin.db" followed by "quorvin.DB" counts as the same entry twice.
    for (const ZipReader::Entry& e : zip.entries()) {
        if (!IsSafeEntryName(e.name)) {
            found.problem =
                QStringLiteral("The archive holds an entry with an unsafe name (%1).").arg(e.name);
            return found;
        }
        const bool isDatabase = e.name.compare(BackupDatabaseEntry(), Qt::CaseInsensitive) == 0;
        const bool isSettings = e.name.compare(BackupSettingsEntry(), Qt::CaseInsensitive) == 0;
        if ((isDatabase && found.database) || (isSettings && found.settings)) {
            found.problem = QStringLiteral("The archive holds %1 twice.").arg(e.name);
            return found;
        }
        if (isDatabase) found.database = &e;
        if (isSettings) found.settings = &e;
    }
    if (!found.database)
        found.problem = QStringLiteral("The archive holds no %1; it is not a backup of this program.")
                            .arg(BackupDatabaseEntry());
    return found;
}

// Opens, checks and extracts an archive into `work`; fills `check` and the extracted paths.
void extractChecked(const QString& archive, const QString& work, ArchiveCheck& check, QString* databaseFile,
                    QString* settingsFile) {
    // Each step returns at the first problem, and the caller must look at check.ok() before using
    // the paths: databaseFile is already set when a broken settings entry is found afterwards.
    if (!QFileInfo(archive).isFile()) {
        check.problem = QStringLiteral("The archive %1 does not exist.").arg(native(archive));
        return;
    }
    ZipReader zip(archive);
    if (!zip.isOpen()) {
        check.problem = QStringLiteral("The file is not a readable zip archive (%1).").arg(zip.error());
        return;
    }
    const ArchiveEntries entries = findEntries(zip);
    if (!entries.problem.isEmpty()) {
        check.problem = entries.problem;
        return;
    }
    // The extracted files get fixed names, so a name taken from the archive never becomes part of
    // a path on disk.
    const QString db = IncludeTrailingSeparator(work) + QStringLiteral("restore.db");
    QString error;
    if (!zip.extract(*entries.database, db, &error)) {
        check.problem = QStringLiteral("The database in the archive cannot be read (%1).").arg(error);
        return;
    }
    const QString why = CheckDatabaseFile(db);
    if (!why.isEmpty()) {
        check.problem = why;
        return;
    }
    check.databaseSize = QFileInfo(db).size();
    if (databaseFile) *databaseFile = db;
    // Settings are optional, but an entry that is present and cannot be read refuses the whole
    // archive, even though its database passed.
    if (entries.settings) {
        const QString ini = IncludeTrailingSeparator(work) + QStringLiteral("restore.ini");
        if (!zip.extract(*entries.settings, ini, &error)) {
            check.problem =
                QStringLiteral("The settings file in the archive cannot be read (%1).").arg(error);
            return;
        }
        check.hasSettings = true;
        if (settingsFile) *settingsFile = ini;
    }
}

// Snapshot, check, zip, check again: the finished archive in `work`, or the failure.
// A folder whose settings name a database server: its school is not in a file of the folder
// (a "Quorvin.db" left there is an old copy), so archiving or replacing that file would report
// success for something else.
QString serverSchool(const QString& dataFolder) {
    ServerSettings server;
    QString why;
    // Settings that cannot be read also stop the caller, with the reader's reason, because it is
    // then unknown whether the folder's file is the real school. Only an empty result lets a
    // backup or restore go on.
    if (!ReadServerSettings(dataFolder, &server, &why)) return why;
    if (!server.isServer()) return {};
    return QStringLiteral("The school of this data folder is kept in the %1; back it up and restore it with the "
                          "server's own tools (pg_dump, pg_restore).")
        .arg(server.describe());
}

// On success the archive's path lies inside `work`, so the caller has to move or link it out
// before its temporary folder is removed.
BackupResult buildArchive(const QString& dataFolder, const QString& work) {
    if (const QString why = serverSchool(dataFolder); !why.isEmpty()) return failed(EngineCode::NotFound, why);
    const QString live = DatabaseFileIn(dataFolder);
    const QString snapshot = IncludeTrailingSeparator(work) + QStringLiteral("snapshot.db");
    try {
        SnapshotDatabase(live, snapshot);
    } catch (const EngineError& e) {
        return failed(e.code(), e.message());
    }
    // The snapshot is checked rather than the live file, since the snapshot is what goes into the
    // archive. Damaged data ends the backup here, before any existing archive is replaced.
    if (const QString why = CheckDatabaseFile(snapshot); !why.isEmpty())
        return failed(EngineCode::FileCorrupt, QStringLiteral("The data is not fit to back up: %1").arg(why));

    const QString zipped = IncludeTrailingSeparator(work) + QStringLiteral("archive.zip");
    {
        // Each step runs only if the one before succeeded, so `error` still holds the first
        // failure's text. A folder without a settings file gives an archive with the database
        // alone. The block ends the writer's life before the archive is opened for reading.
        ZipWriter zip(zipped);
        QString error;
        bool ok = zip.addFile(BackupDatabaseEntry(), snapshot, &error);
        const QString ini = settingsFileIn(dataFolder);
        if (ok && QFileInfo(ini).isFile()) ok = zip.addFile(BackupSettingsEntry(), ini, &error);
        if (ok) ok = zip.commit(&error);
        if (!ok) return failed(zip.errorCode(), error);
    }
    // Removed before the read-back, which extracts the database again, so that `work` need not
    // hold two unpacked copies at once.
    QFile::remove(snapshot);

    // Read back as a restore would read it.
    ArchiveCheck check;
    const QString verify = IncludeTrailingSeparator(work) + QStringLiteral("verify");
    QDir().mkpath(verify);
    extractChecked(zipped, verify, check, nullptr, nullptr);
    if (!check.ok())
        return failed(ZIP_ER_INCONS, QStringLiteral("The archive failed its check: %1").arg(check.problem));
    QDir(verify).removeRecursively();

    BackupResult r;
    r.archive = zipped;
    return r;
}

// Callers flush a file's content to disk before giving it its final name; otherwise a power cut
// could leave the new name on an incomplete file.
bool syncFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return ::fsync(f.handle()) == 0;
}

// Moves `from` over `to` in one step of the file system.
bool replaceFile(const QString& from, const QString& to, QString* error) {
    // rename replaces an existing target atomically but fails across file systems, which is why
    // the callers create their temporary folder beside the target.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// A guard against writing an archive over one of the files that make up the school.
QString refuseTarget(const QString& target, const QString& dataFolder) {
    const QFileInfo t(target);
    const QString canonicalFolder = QFileInfo(dataFolder).canonicalFilePath();
    const QString targetFolder = t.absoluteDir().canonicalPath();
    // Only files directly in the data folder are guarded here; a subfolder has another canonical
    // path and passes. Canonical paths make a folder reached through a symbolic link compare
    // equal.
    if (canonicalFolder.isEmpty() || targetFolder != canonicalFolder) return {};
    const QString name = t.fileName();
    // A prefix test, so names that merely begin with the database's name are refused too, such as
    // the safety copy "Quorvin.db.before-restore".
    if (name.startsWith(TDatabase::databaseFileName(), Qt::CaseInsensitive) ||
        name.compare(QLatin1String("Quorvin.Ini"), Qt::CaseInsensitive) == 0 ||
        name.endsWith(QLatin1String(".key"), Qt::CaseInsensitive) ||
        name.compare(QLatin1String("quorvin.obj"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Sites.Dt"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("%1 is a file of the data folder itself; choose another name.")
            .arg(native(target));
    return {};
}

} // namespace

QString BackupDatabaseEntry() {
    return TDatabase::databaseFileName();
}

QString BackupSettingsEntry() {
    return QStringLiteral("Quorvin.Ini");
}

QString RestoreSafetyCopyName() {
    return TDatabase::databaseFileName() + QStringLiteral(".before-restore");
}

// Zero-padded fields from year down to second make the names sort by time. WriteBackupInto relies
// on the extension being exactly four characters.
QString BackupArchiveName(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".zip");
}

BackupResult WriteBackupArchive(const QString& dataFolder, const QString& archivePath) {
    const QString target = QFileInfo(archivePath).absoluteFilePath();
    // The local guard keeps every key file and the restore's safety copy out of reach; the shared
    // one also follows symbolic and hard links to the school's files.
    if (const QString why = refuseTarget(target, dataFolder); !why.isEmpty())
        return failed(EngineCode::WriteError, why);
    if (const QString why = RefuseOutputTarget(archivePath, dataFolder); !why.isEmpty())
        return failed(EngineCode::WriteError, why);
    // Checked before the costly snapshot, as the final rename could not replace a folder with a
    // file.
    if (QFileInfo(target).isDir())
        return failed(EngineCode::WriteError, QStringLiteral("%1 is a folder.").arg(native(target)));
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir())
        return failed(EngineCode::WriteError,
                      QStringLiteral("The folder %1 does not exist.").arg(native(folder)));
    QTemporaryDir work(IncludeTrailingSeparator(folder) + QStringLiteral(".quorvin-backup-XXXXXX"));
    if (!work.isValid())
        return failed(
            EngineCode::WriteError,
            QStringLiteral("Cannot write in the folder %1 (%2).").arg(native(folder), work.errorString()));
    BackupResult r = buildArchive(dataFolder, work.path());
    if (!r.ok()) return r;
    QString error;
    if (!syncFile(r.archive) || !replaceFile(r.archive, target, &error))
        return failed(
            EngineCode::WriteError,
            QStringLiteral("The archive could not be put in place as %1 (%2).").arg(native(target), error));
    // Until here r.archive named the file in the temporary folder, a path that no longer exists
    // after the rename.
    r.archive = native(target);
    return r;
}

BackupResult WriteBackupInto(const QString& dataFolder, const QString& folder, const QDateTime& moment) {
    const QString dir = IncludeTrailingSeparator(QFileInfo(folder).absoluteFilePath());
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        return failed(EngineCode::WriteError,
                      QStringLiteral("The folder %1 cannot be made.").arg(native(dir)));
    // Made inside the destination folder because a hard link, like a rename, cannot cross file
    // systems.
    QTemporaryDir work(dir + QStringLiteral(".quorvin-backup-XXXXXX"));
    if (!work.isValid())
        return failed(
            EngineCode::WriteError,
            QStringLiteral("Cannot write in the folder %1 (%2).").arg(native(dir), work.errorString()));
    BackupResult r = buildArchive(dataFolder, work.path());
    if (!r.ok()) return r;
    if (!syncFile(r.archive))
        return failed(EngineCode::WriteError, QStringLiteral("The archive could not be written to disk."));
    // Drops ".zip" so that the counter goes before the extension: the tries are base.zip,
    // base_2.zip, base_3.zip and so on up to base_999.zip.
    const QString base = BackupArchiveName(moment).chopped(4);
    // A hard link never replaces an existing archive: an archive of the same second keeps its
    // own content and the new one takes the next free name.
    for (int n = 1; n < 1000; ++n) {
        const QString name =
            dir + base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".zip");
        if (::link(QFile::encodeName(r.archive).constData(), QFile::encodeName(name).constData()) == 0) {
            // Removes only the name in the temporary folder; the content stays reachable through
            // the new link.
            QFile::remove(r.archive);
            r.archive = native(name);
            return r;
        }
        // Only a taken name is worth another try; any other error ends the search at once.
        if (errno != EEXIST)
            return failed(EngineCode::WriteError,
                          QStringLiteral("The archive could not be put in place as %1 (%2).")
                              .arg(native(name), QString::fromLocal8Bit(std::strerror(errno))));
    }
    return failed(EngineCode::WriteError,
                  QStringLiteral("Too many archives named %1 in %2.").arg(base, native(dir)));
}

ArchiveCheck CheckBackupArchive(const QString& archive) {
    ArchiveCheck check;
    QTemporaryDir work;
    if (!work.isValid()) {
        check.problem = QStringLiteral("No temporary folder can be made (%1).").arg(work.errorString());
        return check;
    }
    // No paths are asked for, since the extracted files vanish with `work` on return.
    extractChecked(archive, work.path(), check, nullptr, nullptr);
    return check;
}

RestoreResult RestoreBackupArchive(const QString& dataFolder, const QString& archive) {
    RestoreResult result;
    const QString folder = IncludeTrailingSeparator(QFileInfo(dataFolder).absoluteFilePath());
    if (!QFileInfo(folder).isDir()) {
        result.message = QStringLiteral("The data folder %1 does not exist.").arg(native(folder));
        return result;
    }
    // Extracted next to the data so that the settings file moves into place in one step.
    QTemporaryDir work(folder + QStringLiteral(".quorvin-restore-XXXXXX"));
    if (!work.isValid()) {
        result.message = QStringLiteral("Cannot write in the data folder %1 (%2).")
                             .arg(native(folder), work.errorString());
        return result;
    }
    ArchiveCheck check;
    QString database, settings;
    extractChecked(archive, work.path(), check, &database, &settings);
    if (!check.ok()) {
        result.message = check.problem;
        return result;
    }

    // Comes before the swap because replacing a file in this folder would not change a school kept
    // on a server.
    if (const QString why = serverSchool(folder); !why.isEmpty()) {
        result.message = why;
        return result;
    }
    const QString live = DatabaseFileIn(folder);
    const QString previous = IncludeTrailingSeparator(work.path()) + QStringLiteral("previous.db");
    try {
        // The database being replaced is copied aside first; it takes its place next to the
        // database only once the swap succeeded, so a failed restore leaves no trace.
        if (QFileInfo(live).isFile()) SnapshotDatabase(live, previous);
        // The live content changes only in this call, so an EngineError from the snapshot above
        // leaves the database untouched and the restore is refused.
        ReplaceDatabaseContent(live, database);
    } catch (const EngineError& e) {
        result.message = e.message();
        return result;
    }
    // There is no copy when the folder had no database before. A new one replaces the safety copy
    // of an earlier restore, so only the latest is kept.
    if (QFileInfo(previous).isFile()) {
        QString error;
        if (!syncFile(previous) || !replaceFile(previous, folder + RestoreSafetyCopyName(), &error))
            result.message =
                QStringLiteral("The data was restored, but the replaced database could not be kept as "
                               "%1 (%2).")
                    .arg(RestoreSafetyCopyName(), error);
    }
    // The new data is in place, so later trouble no longer counts as failure: ok stays true and
    // the message carries the warning.
    result.ok = true;
    if (!settings.isEmpty()) {
        QString error;
        if (syncFile(settings) && replaceFile(settings, settingsFileIn(folder), &error)) {
            // A warning about the safety copy takes precedence over one about the settings;
            // settingsRestored still shows that the settings were not replaced.
            result.settingsRestored = true;
        } else if (result.message.isEmpty()) {
            result.message =
                QStringLiteral("The data was restored, but the settings file could not be replaced (%1).")
                    .arg(error);
        }
    }
    return result;
}

} // namespace qv
