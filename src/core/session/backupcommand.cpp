#include "core/session/backupcommand.h"

#include "core/common/clock.h"
#include "core/common/files.h"
#include "core/config/inifile.h"
#include "core/datastore/backup.h"
#include "core/datastore/datafolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTextStream>

namespace qv {

const char* const BackupUsage = "backup --data-folder DIR [--out FILE | --to FOLDER]";
const char* const RestoreUsage = "restore --data-folder DIR --from ARCHIVE [--yes]";

namespace {

// "--name value", "--name=value" and value-less flags; each option at most once.
struct ParsedArgs {
    QMap<QString, QString> values;
    QSet<QString> flags;
    QString error;
};

ParsedArgs parseArgs(const QStringList& args, const QStringList& valueOptions,
                     const QStringList& flagOptions) {
    ParsedArgs p;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString option = args[i];
        QString value;
        bool inlineValue = false;
        if (option.startsWith(QLatin1String("--")) && option.contains(QLatin1Char('='))) {
            const qsizetype eq = option.indexOf(QLatin1Char('='));
            value = option.mid(eq + 1);
            option = option.left(eq);
            inlineValue = true;
        }
        if (p.values.contains(option) || p.flags.contains(option)) {
            p.error = QStringLiteral("%1 is given twice").arg(option);
            return p;
        }
        if (flagOptions.contains(option)) {
            if (inlineValue) {
                p.error = QStringLiteral("%1 takes no value").arg(option);
                return p;
            }
            p.flags.insert(option);
            continue;
        }
        if (!valueOptions.contains(option)) {
            p.error = option.startsWith(QLatin1Char('-'))
                          ? QStringLiteral("unknown option %1").arg(option)
                          : QStringLiteral("unexpected argument %1").arg(option);
            return p;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                p.error = QStringLiteral("%1 needs a value").arg(option);
                return p;
            }
            value = args[++i];
        }
        if (value.trimmed().isEmpty()) {
            p.error = QStringLiteral("%1 needs a value").arg(option);
            return p;
        }
        p.values.insert(option, value);
    }
    return p;
}

int fail(QTextStream& err, const char* command, const QString& text, int code) {
    err << "quorvin " << command << ": " << text;
    if (code == 2) err << " (see quorvin --help)";
    err << "\n";
    err.flush();
    return code;
}

// The backup folder the data folder's settings name, else its "Backup" subfolder.
QString configuredBackupFolder(const QString& dataFolder) {
    const QString ini = IncludeTrailingSeparator(dataFolder) + QStringLiteral("Quorvin.Ini");
    QString folder;
    if (QFileInfo(ini).isFile())
        folder = IniFile(ini).readString(QStringLiteral("Options"), QStringLiteral("DataBackupPath"));
    return folder.trimmed().isEmpty() ? IncludeTrailingSeparator(dataFolder) + QStringLiteral("Backup")
                                      : folder;
}

} // namespace

int RunBackupCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const ParsedArgs p = parseArgs(args, {"--data-folder", "--out", "--to"}, {});
    if (!p.error.isEmpty()) return fail(err, "backup", p.error, 2);
    if (!p.values.contains("--data-folder")) return fail(err, "backup", "--data-folder is required", 2);
    if (p.values.contains("--out") && p.values.contains("--to"))
        return fail(err, "backup", "--out and --to cannot be used together", 2);

    const QString folder = QFileInfo(p.values["--data-folder"]).absoluteFilePath();
    if (!HasDataFiles(folder))
        return fail(err, "backup",
                    QStringLiteral("%1 is not a data folder").arg(QDir::toNativeSeparators(folder)), 1);
    BackupResult r;
    if (p.values.contains("--out"))
        r = WriteBackupArchive(folder, p.values["--out"]);
    else
        r = WriteBackupInto(folder, p.values.value("--to", configuredBackupFolder(folder)), Clock::now());
    if (!r.ok()) return fail(err, "backup", r.message, 1);
    out << r.archive << "\n";
    out.flush();
    return 0;
}

int RunRestoreCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const ParsedArgs p = parseArgs(args, {"--data-folder", "--from"}, {"--yes"});
    if (!p.error.isEmpty()) return fail(err, "restore", p.error, 2);
    if (!p.values.contains("--data-folder")) return fail(err, "restore", "--data-folder is required", 2);
    if (!p.values.contains("--from")) return fail(err, "restore", "--from is required", 2);

    const QString folder = QFileInfo(p.values["--data-folder"]).absoluteFilePath();
    const QString archive = QFileInfo(p.values["--from"]).absoluteFilePath();
    if (!QFileInfo(folder).isDir())
        return fail(err, "restore",
                    QStringLiteral("the data folder %1 does not exist").arg(QDir::toNativeSeparators(folder)),
                    1);
    if (!p.flags.contains("--yes")) {
        const ArchiveCheck check = CheckBackupArchive(archive);
        if (!check.ok()) return fail(err, "restore", check.problem, 1);
        return fail(
            err, "restore",
            QStringLiteral("would replace the database%1 of %2 with %3; nothing changed (add --yes to do it)")
                .arg(check.hasSettings ? QStringLiteral(" and settings file") : QString(),
                     QDir::toNativeSeparators(folder), QDir::toNativeSeparators(archive)),
            1);
    }
    const RestoreResult r = RestoreBackupArchive(folder, archive);
    if (!r.ok) return fail(err, "restore", r.message + QStringLiteral(" Nothing was changed."), 1);
    // The database is restored; only the settings file stayed as it was.
    if (!r.message.isEmpty()) fail(err, "restore", r.message, 0);
    out << "Restored " << QDir::toNativeSeparators(folder) << " from " << QDir::toNativeSeparators(archive)
        << "\n";
    out.flush();
    return 0;
}

} // namespace qv
