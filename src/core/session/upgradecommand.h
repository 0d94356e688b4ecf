#pragma once

#include <QStringList>

class QTextStream;

namespace qv {

// "quorvin upgrade": raises an older data folder's tables to this program's versions. Without
// --yes it lists on `out` what it would change (one table a line) and changes nothing; with
// --yes it upgrades and lists what it changed. Exit 0 done or nothing to do, 1 refused without
// --yes or a table failed (that table keeps its version), 2 bad arguments.
int RunUpgradeCommand(const QStringList& args, QTextStream& out, QTextStream& err);

extern const char* const UpgradeUsage;

} // namespace qv
