// "quorvin upgrade": raises an older data folder's tables without a window.
#include "commands.h"
#include "core/session/upgradecommand.h"

#include <QTextStream>

namespace {

const QvCommand upgrade("upgrade", qv::UpgradeUsage, [](const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    return qv::RunUpgradeCommand(args, out, err);
});

} // namespace
