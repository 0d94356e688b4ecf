// "quorvin auto-schedule", "quorvin assign" and "quorvin bulk-schedule": the automatic schedulers
// without a window.
#include "commands.h"
#include "core/session/autoschedcommand.h"

#include <QTextStream>
#include <unistd.h>

namespace {

// The static object registers itself before main starts, and the number its lambda returns becomes
// the exit code of the process.
const QvCommand autoSchedule("auto-schedule", qv::AutoScheduleUsage, [](const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    // The last argument is true just when standard error is a terminal; with errors sent to a file
    // or a pipe it is false.
    return qv::RunAutoScheduleCommand(args, out, err, isatty(STDERR_FILENO));
});

const QvCommand assign("assign", qv::AssignUsage, [](const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    return qv::RunAssignCommand(args, out, err, isatty(STDERR_FILENO));
});

const QvCommand bulkSchedule("bulk-schedule", qv::BulkScheduleUsage, [](const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    return qv::RunBulkScheduleCommand(args, out, err, isatty(STDERR_FILENO));
});

} // namespace
