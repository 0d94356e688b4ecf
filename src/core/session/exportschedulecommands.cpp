/*
 * Exports timetables as HTML, PDF or ICS through one shared path. Each public command passes its
 * name, format and option rules to run(), which parses the arguments, copies them into a request
 * and leaves the writing to ExportSchedule. The commands differ only in those constants.
 */
#include "core/session/exportschedulecommands.h"

#include "core/reports/scheduleexports.h"
#include "core/session/exportargs.h"

#include <QTextStream>

namespace qv {

// A macro rather than a constant, because only string literals can be joined with their neighbours
// at compile time.
#define QV_FILTER_OPTIONS                                                                                    \
    "[--student KEY | --room KEY | --class KEY | --instructor KEY | --sql CONDITION] "                       \
    "[--term TERM | --date yyyy-MM-dd]"

const char* const ExportHtmlUsage = "export-html --data-folder DIR (--out FILE " QV_FILTER_OPTIONS
                                    " | --all-students --out-dir DIR [--term TERM | --date yyyy-MM-dd])";
const char* const ExportPdfUsage = "export-pdf --data-folder DIR (--out FILE " QV_FILTER_OPTIONS
                                   " | --all-students (--out FILE | --out-dir DIR) [--term TERM | --date "
                                   "yyyy-MM-dd])";
const char* const ExportIcsUsage = "export-ics --data-folder DIR --out FILE " QV_FILTER_OPTIONS;

#undef QV_FILTER_OPTIONS

namespace {

int run(const char* command, ScheduleFormat format, const ExportArgsRules& rules, const QStringList& args,
        QTextStream& err) {
    ExportArgs parsed;
    // Parsing comes first, so bad arguments end with 2 before any export starts.
    if (!ParseExportArgs(args, rules, parsed, err)) return 2;
    ScheduleExportRequest request;
    request.format = format;
    request.filter = parsed.filter;
    request.allStudents = parsed.allStudents;
    request.outFile = parsed.out;
    request.outDir = parsed.outDir;
    QString error;
    if (!ExportSchedule(parsed.folder, request, &error)) return ReportExportFailure(command, error, err);
    return 0;
}

} // namespace

int RunExportHtmlCommand(const QStringList& args, QTextStream& err) {
    return run("export-html", ScheduleFormat::Html, {"export-html", true, true, false}, args, err);
}

int RunExportPdfCommand(const QStringList& args, QTextStream& err) {
    // The last value, outWithAll, is true only here: a PDF can hold all students in one file,
    // while HTML needs a folder for them.
    return run("export-pdf", ScheduleFormat::Pdf, {"export-pdf", true, true, true}, args, err);
}

int RunExportIcsCommand(const QStringList& args, QTextStream& err) {
    return run("export-ics", ScheduleFormat::Ics, {"export-ics"}, args, err);
}

} // namespace qv
