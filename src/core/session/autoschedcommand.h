#pragma once

#include <QStringList>

class QTextStream;

namespace qv {

// "quorvin auto-schedule" and "quorvin assign": the arguments after the command name. The summary
// goes to `out`; the program's messages, errors and (when `progressOnErr`) a progress line to `err`. Exit
// codes: 0 done, 1 nothing changed (a failed search, a refusal, or no --yes), 2 bad arguments.
int RunAutoScheduleCommand(const QStringList& args, QTextStream& out, QTextStream& err, bool progressOnErr);
int RunAssignCommand(const QStringList& args, QTextStream& out, QTextStream& err, bool progressOnErr);

// "quorvin bulk-schedule": enrolls every student of a list file in his first schedule. The summary goes
// to `out`. Exit codes: 0 every line handled (students without a schedule and refused lines are in
// the summary), 1 the file cannot be used, the list is refused, nothing could be written or no
// --yes (then nothing is written and the summary says what would be enrolled), 2 bad arguments.
int RunBulkScheduleCommand(const QStringList& args, QTextStream& out, QTextStream& err, bool progressOnErr);

extern const char* const AutoScheduleUsage;
extern const char* const AssignUsage;
extern const char* const BulkScheduleUsage;

} // namespace qv
