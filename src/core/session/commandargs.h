#pragma once

// The arguments of the headless commands: "--name value", "--name=value" and value-less flags,
// each option at most once, and the one-line error they end with.

#include <QMap>
#include <QSet>
#include <QStringList>

class QTextStream;

namespace qv {

struct ParsedArgs {
    QMap<QString, QString> values;
    QSet<QString> flags;
    QStringList positional; // words that are no option, in order (when the command takes them)
    QString error;          // "" when the arguments parsed
};

// Splits "--name=value" into option and value; false (both left as they are) for any other word.
bool SplitInlineValue(QString& option, QString& value);

ParsedArgs ParseCommandArgs(const QStringList& args, const QStringList& valueOptions,
                            const QStringList& flagOptions, bool positional = false);

// Writes "quorvin <command>: <text>" as one line (with a pointer to --help for code 2) and
// returns the code.
int CommandFailure(QTextStream& err, const char* command, const QString& text, int code);

} // namespace qv
