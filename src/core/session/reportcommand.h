#pragma once

#include <QStringList>

class QTextStream;

namespace qv {

// "quorvin report": one report template of a data folder run to a PDF with the Reporting
// window's filter rules. The arguments after the command name; errors go to `err` as one line.
// Returns 0 written, 2 bad arguments, 1 any other failure (no file written). Needs a
// QGuiApplication.
int RunReportCommand(const QStringList& args, QTextStream& err);

extern const char* const ReportUsage;

} // namespace qv
