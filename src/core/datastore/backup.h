#pragma once

// Backup archives of a data folder and their restore, without any user interface.
//
//   qv::BackupResult r = qv::WriteBackupInto(dataFolder, backupFolder, Clock::now());
//   if (!r.ok()) ... r.code, r.message ...           // nothing was written
//
//   qv::RestoreResult r = qv::RestoreBackupArchive(dataFolder, archive);
//   if (!r.ok) ... r.message ...                     // the data folder is as it was
//
// An archive holds "Quorvin.db", a consistent snapshot checked before and after it was zipped,
// and the data-folder "Quorvin.Ini". Nothing else of the data folder goes in: the installation
// key in particular never leaves the school's folder in an archive.

#include <QDateTime>
#include <QString>

namespace qv {

// Entry names inside a backup archive.
QString BackupDatabaseEntry();
QString BackupSettingsEntry();
// Where a restore keeps the database it replaced, in the data folder.
QString RestoreSafetyCopyName();

// "yyyy-MM-dd_hh-nn-ss.zip" for a moment.
QString BackupArchiveName(const QDateTime& moment);

struct BackupResult {
    int code = 0;    // 0 written; else the failing part's code (libzip's or the engine's)
    QString archive; // full path of the archive written
    QString message; // why it failed
    bool ok() const { return code == 0; }
};

// Writes a backup of the data folder to exactly `archivePath`, replacing a file there only once
// the new archive is complete and checked.
BackupResult WriteBackupArchive(const QString& dataFolder, const QString& archivePath);
// Writes a backup into `folder` (made when missing) under the moment's name; when an archive of
// that name exists already (two backups in one second) the new one gets "_2", "_3", ... added.
BackupResult WriteBackupInto(const QString& dataFolder, const QString& folder, const QDateTime& moment);

struct ArchiveCheck {
    QString problem; // "" when the archive can be restored
    bool hasSettings = false;
    qint64 databaseSize = 0;
    bool ok() const { return problem.isEmpty(); }
};

// Checks an archive the way a restore does (zip structure, entry names, the database inside
// passing the integrity check with every required table), extracting into a temporary folder.
ArchiveCheck CheckBackupArchive(const QString& archive);

struct RestoreResult {
    bool ok = false;
    bool settingsRestored = false;
    QString message; // why it was refused or failed
};

// Replaces the data folder's database (and settings file, when the archive holds one) by the
// archive's. The archive is checked completely first; the current database is copied aside
// before the swap and kept as RestoreSafetyCopyName() after it; the swap itself is one engine
// transaction. On any failure the data folder is left as it was.
RestoreResult RestoreBackupArchive(const QString& dataFolder, const QString& archive);

} // namespace qv
