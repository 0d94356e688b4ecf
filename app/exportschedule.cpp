// "quorvin export-html|export-pdf|export-ics": the timetable of a data folder as a page, a PDF
// or a calendar, without a window.
#include "commands.h"
#include "core/session/exportschedulecommands.h"

#include <QTextStream>

namespace {

QTextStream& errors() {
    static QTextStream err(stderr);
    return err;
}

const QvCommand exportHtml("export-html", qv::ExportHtmlUsage,
                           [](const QStringList& args) { return qv::RunExportHtmlCommand(args, errors()); });
const QvCommand exportPdf(
    "export-pdf", qv::ExportPdfUsage,
    [](const QStringList& args) { return qv::RunExportPdfCommand(args, errors()); }, true);
const QvCommand exportIcs("export-ics", qv::ExportIcsUsage,
                          [](const QStringList& args) { return qv::RunExportIcsCommand(args, errors()); });

} // namespace
