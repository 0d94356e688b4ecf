/*
 * Turns the arguments into one CSV timetable and each outcome into an exit code.
 */
#include "core/session/exportcsvcommand.h"

#include "core/scheduling/timetablecsv.h"
#include "core/session/exportargs.h"

#include <QTextStream>

namespace qv {

const char* const ExportCsvUsage =
    "export-csv --data-folder DIR --out FILE [--student KEY | --room KEY | --class KEY | --instructor KEY | "
    "--sql CONDITION] [--term TERM | --date yyyy-MM-dd]";

int RunExportCsvCommand(const QStringList& args, QTextStream& err) {
    ExportArgs parsed;
    // Only the command name is given, so the three flags of the rules keep their default, false.
    if (!ParseExportArgs(args, {"export-csv"}, parsed, err)) return 2;
    QString error;
    if (!ExportTimetableCsv(parsed.folder, parsed.filter, parsed.out, &error))
        return ReportExportFailure("export-csv", error, err);
    return 0;
}

} // namespace qv
