#pragma once

// The options the timetable export commands share: data folder, output, key filter, term or date.

#include "core/scheduling/timetablecsv.h"

#include <QStringList>

class QTextStream;

namespace qv {

struct ExportArgs {
    QString folder;
    QString out;
    QString outDir;
    bool allStudents = false;
    TimetableFilterSpec filter;
};

// What a command accepts beyond the shared options.
struct ExportArgsRules {
    const char* command;      // "export-csv", shown in messages
    bool allStudents = false; // --all-students
    bool outDir = false;      // --out-dir DIR with --all-students
    bool outWithAll = false;  // --out FILE with --all-students
};

// Parses the arguments after the command name. On a bad argument writes one line to `err` and
// returns false (the command then exits with 2).
bool ParseExportArgs(const QStringList& args, const ExportArgsRules& rules, ExportArgs& parsed,
                     QTextStream& err);

// Writes "quorvin <command>: <text>" as one line; returns 1 (the exit code of a failed export).
int ReportExportFailure(const char* command, const QString& text, QTextStream& err);

} // namespace qv
