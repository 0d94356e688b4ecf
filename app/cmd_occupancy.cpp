// "quorvin check-occupancy": the daily occupancy check for a cron job.
#include "commands.h"
#include "core/session/occupancycommand.h"

#include <QTextStream>

namespace {

const QvCommand checkOccupancy("check-occupancy", qv::CheckOccupancyUsage, [](const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    return qv::RunCheckOccupancyCommand(args, out, err);
});

} // namespace
