/*
 * Brings the tables of a data folder up to date, or lists what that would change. The entry
 * function checks the arguments and the folder's state, then run() connects, plans, and either
 * prints the plan or upgrades. Exceptions from run() are caught by the entry function and become
 * one line with code 1.
 */
#include "core/session/upgradecommand.h"

#include "core/common/files.h"
#include "core/datastore/DBUpdate.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/session/commandargs.h"

#include <QDir>
#include <QTextStream>

namespace qv {

const char* const UpgradeUsage = "upgrade --data-folder DIR [--yes]";

namespace {

int run(const QString& folder, bool yes, QTextStream& out, QTextStream& err) {
    TDM dm;
    dm.connectTo(folder);
    if (dm.DB.readOnly()) {
        // Called here and again below, so both the refused folder and the usable one have it done
        // before run() returns.
        dm.leaveWithoutStamp();
        return CommandFailure(err, "upgrade",
                              QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(folder)), 1);
    }
    dm.leaveWithoutStamp();
    // An empty plan ends with 0 whether or not --yes was given.
    const QList<TablePlan> plan = PlanUpgrade(dm.DB);
    if (plan.isEmpty()) {
        out << QDir::toNativeSeparators(folder) << " is up to date\n" << Qt::flush;
        return 0;
    }
    // The plan goes to `out` and the summary to `err`. Code 1 lets a script tell a waiting upgrade
    // from a folder that is up to date.
    if (!yes) {
        for (const TablePlan& p : plan)
            out << p.describe() << '\n';
        out.flush();
        return CommandFailure(err, "upgrade",
                              QStringLiteral("would upgrade %1 table(s) of %2; nothing changed (add --yes to do it)")
                                  .arg(plan.size())
                                  .arg(QDir::toNativeSeparators(folder)),
                              1);
    }
    // The plan is not handed over; UpgradeTables works from the data module itself.
    const UpgradeReport r = UpgradeTables(dm);
    // Printed before the problems are looked at, so tables that were upgraded are listed even when
    // others failed.
    for (const QString& line : r.changed)
        out << line << '\n';
    out.flush();
    // Locked tables and errors are gathered into one line. Tables A and B locked and C failing
    // gives "in use by another workstation, kept at their versions: A, B; C: message".
    QStringList problems;
    if (!r.locked.isEmpty())
        problems << QStringLiteral("in use by another workstation, kept at their versions: %1")
                        .arg(r.locked.join(QStringLiteral(", ")));
    for (const auto& [table, message] : r.errors)
        problems << QStringLiteral("%1: %2").arg(table, message);
    if (!problems.isEmpty()) return CommandFailure(err, "upgrade", problems.join(QStringLiteral("; ")), 1);
    return 0;
}

} // namespace

int RunUpgradeCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const ParsedArgs p = ParseCommandArgs(args, {"--data-folder"}, {"--yes"});
    if (!p.error.isEmpty()) return CommandFailure(err, "upgrade", p.error, 2);
    if (!p.values.contains("--data-folder")) return CommandFailure(err, "upgrade", "--data-folder is required", 2);
    const QString folder = AbsoluteFolderPath(p.values["--data-folder"]);
    // A folder from an older version may lack tables the upgrade makes; it needs a database.
    const DataFolderCheck inspected = InspectDataFolder(folder);
    // An incomplete folder passes as well as a ready one; other states are refused before a data
    // module is made.
    if (!inspected.ready() && inspected.state != DataFolderCheck::State::Incomplete)
        return CommandFailure(err, "upgrade", inspected.describe(folder), 1);
    try {
        return run(folder, p.flags.contains("--yes"), out, err);
    } catch (const EngineError& e) {
        return CommandFailure(err, "upgrade", e.message(), 1);
    } catch (const std::exception& e) {
        return CommandFailure(err, "upgrade", QString::fromUtf8(e.what()), 1);
    }
}

} // namespace qv
