// "quorvin export-csv": the timetable of a data folder as a CSV file, without a window.
#include "core/session/exportcsvcommand.h"
#include "commands.h"

#include <QTextStream>

namespace {

const QvCommand exportCsv("export-csv", qv::ExportCsvUsage, [](const QStringList& args) {
    QTextStream err(stderr);
    return qv::RunExportCsvCommand(args, err);
});

} // namespace
