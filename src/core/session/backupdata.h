#pragma once

// The program's backup and restore commands: BackupData into a folder, RestoreData of a chosen
// archive over the data folder, and the automatic backup at every tick of the data module's
// AutoBackupTimer. They tell the user through MsgBox; the archive work is datastore/backup.h.
//
//   qv::BackupResult r = qv::BackupData(config().DataBackupPath);
//   if (r.code == 0) ... r.archive ...
//   else if (r.code != qv::AlreadyReported) ... "Error: " + code + " " + r.message ...
//   qv::RestoreData(dm, archive);   // asks first; reconnects and re-reads the settings after

#include "core/datastore/backup.h"

namespace qv {

class TDM;

// The result code of a backup whose failure BackupData has shown already.
constexpr int AlreadyReported = -1;

// Writes a backup archive of the configured data folder into `folder` (made when missing).
// An unusable folder is shown as a warning and gives AlreadyReported.
BackupResult BackupData(const QString& folder);

// Asks, then replaces the data folder's database and settings by the archive's and opens the
// database again. A damaged or foreign archive changes nothing and the warning says why.
void RestoreData(TDM& dm, const QString& archive);

// One tick of the automatic backup: a backup into DataBackupPath when AutoBackup is on. A failed
// backup is written to the data folder's error log.
void AutoBackupTick();

} // namespace qv
