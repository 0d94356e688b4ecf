#pragma once

#include <QStringList>

class QTextStream;

namespace qv {

// "quorvin export-html", "export-pdf" and "export-ics": the arguments after the command name;
// errors go to `err` as one line. Returns the exit code: 0 written, 2 bad arguments, 1 any other
// failure (nothing written for that file). export-pdf needs a QGuiApplication.
int RunExportHtmlCommand(const QStringList& args, QTextStream& err);
int RunExportPdfCommand(const QStringList& args, QTextStream& err);
int RunExportIcsCommand(const QStringList& args, QTextStream& err);

extern const char* const ExportHtmlUsage;
extern const char* const ExportPdfUsage;
extern const char* const ExportIcsUsage;

} // namespace qv
