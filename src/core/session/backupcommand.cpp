/*
 * Runs backup and restore from the command line, each as a straight line of checks that leads to
 * an archive call. Bad arguments leave with code 2 before the folder is looked at, and a later
 * refusal leaves with 1. Restore replaces data only with --yes; without it the archive is examined
 * and the planned replacement described.
 */
#include "core/session/backupcommand.h"

#include "core/common/clock.h"
#include "core/common/files.h"
#include "core/config/inifile.h"
#include "core/datastore/backup.h"
#include "core/datastore/datafolder.h"
#include "core/session/commandargs.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace qv {

const char* const BackupUsage = "backup --data-folder DIR [--out FILE | --to FOLDER]";
const char* const RestoreUsage = "restore --data-folder DIR --from ARCHIVE [--yes]";

namespace {

// The backup folder the data folder's settings name, else its "Backup" subfolder.
QString configuredBackupFolder(const QString& dataFolder) {
    const QString ini = IncludeTrailingSeparator(dataFolder) + QStringLiteral("Quorvin.Ini");
    QString folder;
    // Without a settings file folder stays empty, which selects the Backup subfolder just as a
    // blank entry does.
    if (QFileInfo(ini).isFile())
        folder = IniFile(ini).readString(QStringLiteral("Options"), QStringLiteral("DataBackupPath"));
    return folder.trimmed().isEmpty() ? IncludeTrailingSeparator(dataFolder) + QStringLiteral("Backup")
                                      : folder;
}

} // namespace

int RunBackupCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const ParsedArgs p = ParseCommandArgs(args, {"--data-folder", "--out", "--to"}, {});
    if (!p.error.isEmpty()) return CommandFailure(err, "backup", p.error, 2);
    if (!p.values.contains("--data-folder")) return CommandFailure(err, "backup", "--data-folder is required", 2);
    if (p.values.contains("--out") && p.values.contains("--to"))
        return CommandFailure(err, "backup", "--out and --to cannot be used together", 2);

    // A relative path is resolved against the current directory here, so the messages and the
    // archive call both get the full path.
    const QString folder = QFileInfo(p.values["--data-folder"]).absoluteFilePath();
    if (!HasDataFiles(folder))
        return CommandFailure(err, "backup",
                    QStringLiteral("%1 is not a data folder").arg(QDir::toNativeSeparators(folder)), 1);
    // --out names the archive itself, while the folder form passes the current time along. The
    // configured folder is worked out even when --to is given, because a default argument is
    // evaluated before the call.
    BackupResult r;
    if (p.values.contains("--out"))
        r = WriteBackupArchive(folder, p.values["--out"]);
    else
        r = WriteBackupInto(folder, p.values.value("--to", configuredBackupFolder(folder)), Clock::now());
    if (!r.ok()) return CommandFailure(err, "backup", r.message, 1);
    out << r.archive << "\n";
    out.flush();
    return 0;
}

int RunRestoreCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const ParsedArgs p = ParseCommandArgs(args, {"--data-folder", "--from"}, {"--yes"});
    if (!p.error.isEmpty()) return CommandFailure(err, "restore", p.error, 2);
    if (!p.values.contains("--data-folder")) return CommandFailure(err, "restore", "--data-folder is required", 2);
    if (!p.values.contains("--from")) return CommandFailure(err, "restore", "--from is required", 2);

    const QString folder = QFileInfo(p.values["--data-folder"]).absoluteFilePath();
    const QString archive = QFileInfo(p.values["--from"]).absoluteFilePath();
    // Looser than the test in backup: the folder must exist but is not asked to hold data files.
    if (!QFileInfo(folder).isDir())
        return CommandFailure(err, "restore",
                    QStringLiteral("the data folder %1 does not exist").arg(QDir::toNativeSeparators(folder)),
                    1);
    // Even a good archive ends with code 1 here, so a script can tell that nothing was restored.
    // The settings file is mentioned only when the archive has one.
    if (!p.flags.contains("--yes")) {
        const ArchiveCheck check = CheckBackupArchive(archive);
        if (!check.ok()) return CommandFailure(err, "restore", check.problem, 1);
        return CommandFailure(
            err, "restore",
            QStringLiteral("would replace the database%1 of %2 with %3; nothing changed (add --yes to do it)")
                .arg(check.hasSettings ? QStringLiteral(" and settings file") : QString(),
                     QDir::toNativeSeparators(folder), QDir::toNativeSeparators(archive)),
            1);
    }
    // With --yes there is no separate archive check before this call; a refusal comes back through
    // r.ok.
    const RestoreResult r = RestoreBackupArchive(folder, archive);
    if (!r.ok) return CommandFailure(err, "restore", r.message + QStringLiteral(" Nothing was changed."), 1);
    // The database is restored; only the settings file stayed as it was.
    if (!r.message.isEmpty()) CommandFailure(err, "restore", r.message, 0);
    // A message beside a successful restore has gone to err as a warning just above; the command
    // still prints its result and returns 0.
    out << "Restored " << QDir::toNativeSeparators(folder) << " from " << QDir::toNativeSeparators(archive)
        << "\n";
    out.flush();
    return 0;
}

} // namespace qv
