/*
 * Backs up and restores the configured data folder for the running program. Restoring asks first,
 * closes the database, replaces the files and opens the database again. The timed backup goes
 * through the same BackupData as a direct call, but sends archive errors to a log instead of a
 * message box.
 */
#include "core/session/backupdata.h"

#include "core/common/busycursor.h"
#include "core/common/clock.h"
#include "core/common/files.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/session/opendatabase.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

BackupResult BackupData(const QString& folder) {
    const QString dir = IncludeTrailingSeparator(folder);
    // The result is not looked at, because the isDir test below decides whether the folder can be
    // used.
    QDir().mkpath(dir);
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        MsgBox(TranslateText(QStringLiteral("Invalid data backup path:")) + QLatin1Char(' ') + dir +
                   QLatin1Char('.'),
               MsgIcon::Warning);
        BackupResult r;
        r.code = AlreadyReported;
        return r;
    }
    BusyCursor busy;
    return WriteBackupInto(config().DataPath, dir, Clock::now());
}

void RestoreData(TDM& dm, const QString& archive) {
    if (archive.isEmpty() || !QFileInfo(archive).isFile()) return;
    TConfig& c = config();
    if (ConfirmBox(TranslateText(QStringLiteral("Are you sure you want to overwrite your existing data in")) +
                       QLatin1Char(' ') + c.DataPath + QLatin1Char(' ') +
                       TranslateText(QStringLiteral("with this archived data?")),
                   BtnOkCancel) != BtnOk)
        return;
    try {
        // The database must let go of its files before they are replaced. If that fails, it is
        // opened again and the archive is left alone.
        dm.closeAll();
        dm.DB.disconnect();
    } catch (const std::exception&) {
        MsgBox(TranslateText(QStringLiteral("Could not close database, data files may be open.")),
               MsgIcon::Warning);
        OpenDatabase(dm);
        return;
    }
    // Declared outside the block so that the busy cursor ends before a message box appears while
    // the result lives on.
    RestoreResult r;
    {
        BusyCursor busy;
        r = RestoreBackupArchive(c.DataPath, archive);
    }
    if (!r.ok) {
        MsgBox(TranslateText(QStringLiteral("Error in Extract.")) + QLatin1Char(' ') + r.message +
                   QLatin1Char(' ') + TranslateText(QStringLiteral("Your data was not changed.")),
               MsgIcon::Warning);
    } else if (!r.message.isEmpty()) {
        MsgBox(r.message, MsgIcon::Warning);
    } else {
        MsgBox(TranslateText(QStringLiteral("Data restored.")), MsgIcon::Information);
    }
    // The restored settings file holds the school's settings now; the ones in memory would be
    // written over it at the next save.
    if (r.settingsRestored) c.LoadSettings();
    // Runs after a failed restore too, since the database was disconnected above.
    OpenDatabase(dm);
}

void AutoBackupTick() {
    if (!hasConfig()) return;
    const TConfig& c = config();
    if (!c.AutoBackup) return;
    const BackupResult r = BackupData(c.DataBackupPath);
    // AlreadyReported is left out because the user has seen a box for it. The file name is joined
    // directly, so DataPath must end in a separator.
    if (r.code != 0 && r.code != AlreadyReported && QFileInfo(c.DataPath).isDir())
        AppendLine(c.DataPath + QStringLiteral("qvErrors.log"),
                   Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                       QStringLiteral(" Automatic backup failed: ") + QString::number(r.code) +
                       QLatin1Char(' ') + r.message);
}

} // namespace qv
