#pragma once

#include <QStringList>

class QTextStream;

namespace qv {

// "quorvin auto-schedule" and "quorvin assign": the arguments after the command name. The summary
// goes to `out`; the program's messages, errors and (when `progressOnErr`) a progress line to `err`. Exit
// codes: 0 done, 1 nothing changed (a failed search, a refusal, or no --yes), 2 bad arguments.
int RunAutoScheduleCommand(const QStringList& args, QTextStream& out, QTextStream& err, bool progressOnErr);
int RunAssignCommand(const QStringList& args, QTextStream& out, QTextStream& err, bool progressOnErr);

extern const char* const AutoScheduleUsage;
extern const char* const AssignUsage;

} // namespace qv
