// "quorvin import-csv": a delimited text file into one table of a data folder, without a window.
#include "commands.h"
#include "core/session/importcsvcommand.h"

#include <QTextStream>

namespace {

const QvCommand importCsv("import-csv", qv::ImportCsvUsage, [](const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    return qv::RunImportCsvCommand(args, out, err);
});

} // namespace
