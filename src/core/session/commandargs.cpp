/*
 * Sorts a command's words into option values, flags and plain words, and prints the error line
 * that ends a command. Parsing stops at the first fault and leaves its text in error, so callers
 * test error before they use the rest.
 */
#include "core/session/commandargs.h"

#include <QTextStream>

namespace qv {

bool SplitInlineValue(QString& option, QString& value) {
    // The first equals sign splits: --out=a=b gives --out and a=b.
    if (!option.startsWith(QLatin1String("--")) || !option.contains(QLatin1Char('='))) return false;
    const qsizetype eq = option.indexOf(QLatin1Char('='));
    value = option.mid(eq + 1);
    option = option.left(eq);
    return true;
}

ParsedArgs ParseCommandArgs(const QStringList& args, const QStringList& valueOptions,
                            const QStringList& flagOptions, bool positional) {
    ParsedArgs p;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString option = args[i];
        QString value;
        const bool inlineValue = SplitInlineValue(option, value);
        // The name is already split from its value, so --out a followed by --out=b is caught as a
        // repeat.
        if (p.values.contains(option) || p.flags.contains(option)) {
            p.error = QStringLiteral("%1 is given twice").arg(option);
            return p;
        }
        if (flagOptions.contains(option)) {
            if (inlineValue) {
                p.error = QStringLiteral("%1 takes no value").arg(option);
                return p;
            }
            p.flags.insert(option);
            continue;
        }
        if (positional && !option.startsWith(QLatin1Char('-'))) {
            p.positional << option;
            continue;
        }
        if (!valueOptions.contains(option)) {
            p.error = option.startsWith(QLatin1Char('-'))
                          ? QStringLiteral("unknown option %1").arg(option)
                          : QStringLiteral("unexpected argument %1").arg(option);
            return p;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                p.error = QStringLiteral("%1 needs a value").arg(option);
                return p;
            }
            // Takes the next word as it stands, even one that starts with a dash, and skips it in
            // the loop.
            value = args[++i];
        }
        // Refuses blank text in both spellings, so an option found in values has text.
        if (value.trimmed().isEmpty()) {
            p.error = QStringLiteral("%1 needs a value").arg(option);
            return p;
        }
        p.values.insert(option, value);
    }
    return p;
}

int CommandFailure(QTextStream& err, const char* command, const QString& text, int code) {
    err << "quorvin " << command << ": " << text;
    if (code == 2) err << " (see quorvin --help)";
    err << "\n";
    err.flush();
    return code;
}

} // namespace qv
