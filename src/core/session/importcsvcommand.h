#pragma once

#include <QStringList>

class QTextStream;

namespace qv {

// "quorvin import-csv": imports a delimited text file into one table of a data folder, in one
// transaction. The count goes to `out`; every problem to `err`, one line each. Exit codes: 0
// imported (or, with --dry-run, every row passed), 1 a problem (nothing written), 2 bad arguments.
int RunImportCsvCommand(const QStringList& args, QTextStream& out, QTextStream& err);

extern const char* const ImportCsvUsage;

} // namespace qv
