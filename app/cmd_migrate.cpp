// "quorvin migrate": moves a school between its own database file and a database server.
#include "commands.h"
#include "core/session/migratecommand.h"

#include <QTextStream>

namespace {

const QvCommand migrate("migrate", qv::MigrateUsage, [](const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    return qv::RunMigrateCommand(args, out, err);
});

} // namespace
