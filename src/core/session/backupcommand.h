#pragma once

#include <QStringList>

class QTextStream;

namespace qv {

// "quorvin backup": a backup archive of a data folder, for scheduled jobs. The archive goes to
// --out FILE, or into --to FOLDER, or into the data folder's configured backup folder, under the
// moment's name. Prints the archive's path on `out`.
int RunBackupCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// "quorvin restore": replaces a data folder's database and settings by an archive's. Without
// --yes the archive is checked and the command says what it would replace, changing nothing.
int RunRestoreCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// Exit codes of both: 0 done, 1 failure or refusal (nothing changed, also without --yes),
// 2 bad arguments. Errors go to `err` as one line.

extern const char* const BackupUsage;
extern const char* const RestoreUsage;

} // namespace qv
