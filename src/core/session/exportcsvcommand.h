#pragma once

#include <QStringList>

class QTextStream;

namespace qv {

// "quorvin export-csv": the arguments after the command name; errors go to `err` as one line.
// Returns the exit code: 0 written, 2 bad arguments, 1 any other failure (nothing written).
int RunExportCsvCommand(const QStringList& args, QTextStream& err);

extern const char* const ExportCsvUsage;

} // namespace qv
