// "quorvin backup" and "quorvin restore": backup archives without a window.
#include "commands.h"
#include "core/session/backupcommand.h"

#include <QTextStream>

namespace {

const QvCommand backup("backup", qv::BackupUsage, [](const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    return qv::RunBackupCommand(args, out, err);
});

const QvCommand restore("restore", qv::RestoreUsage, [](const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    return qv::RunRestoreCommand(args, out, err);
});

} // namespace
