// "quorvin report": a report template of a data folder written as a PDF, without a window.
#include "commands.h"
#include "core/session/reportcommand.h"

#include <QTextStream>

namespace {

const QvCommand report(
    "report", qv::ReportUsage,
    [](const QStringList& args) {
        QTextStream err(stderr);
        return qv::RunReportCommand(args, err);
    },
    true);

} // namespace
