/*
 * Turns the words of an export command into an ExportArgs, with the command's rules saying which
 * optional switches exist. The loop tries each word as a filter option, then as --all-students,
 * then as an option with a plain value. The checks after it look at combinations, which needs the
 * whole line, and store date and term in the filter last. On false the error is already printed
 * and parsed can be partly filled.
 */
#include "core/session/exportargs.h"

#include "core/session/commandargs.h"

#include <QTextStream>

namespace qv {

namespace {

// Returns false so that the parser can report and leave in one statement.
bool usageError(QTextStream& err, const char* command, const QString& text) {
    err << "quorvin " << command << ": " << text << " (see quorvin --help)\n";
    err.flush();
    return false;
}

} // namespace

int ReportExportFailure(const char* command, const QString& text, QTextStream& err) {
    err << "quorvin " << command << ": " << text << "\n";
    err.flush();
    return 1;
}

bool ParseExportArgs(const QStringList& args, const ExportArgsRules& rules, ExportArgs& parsed,
                     QTextStream& err) {
    using Key = TimetableFilterSpec::Key;
    // These five options choose what the filter matches, and a command line may use only one of
    // them.
    const std::pair<const char*, Key> keyOptions[] = {{"--student", Key::Student},
                                                      {"--room", Key::Room},
                                                      {"--class", Key::Class},
                                                      {"--instructor", Key::Instructor},
                                                      {"--sql", Key::Sql}};
    auto bad = [&](const QString& text) { return usageError(err, rules.command, text); };
    QString term, date;
    bool haveFolder = false, haveOut = false, haveOutDir = false, haveTerm = false, haveDate = false;
    QString keyOption;
    TimetableFilterSpec& spec = parsed.filter;

    for (qsizetype i = 0; i < args.size(); ++i) {
        QString option = args[i];
        QString value;
        const bool inlineValue = SplitInlineValue(option, value);
        // Moves i past a value written as its own word, so the loop does not read that word as an
        // option.
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };

        bool isKey = false;
        for (const auto& [name, key] : keyOptions) {
            if (option != QLatin1String(name)) continue;
            isKey = true;
            // keyOption doubles as the seen mark: a second filter option is refused, even the same
            // one again.
            if (!keyOption.isEmpty())
                return bad(QStringLiteral("%1 and %2 cannot be used together").arg(keyOption, option));
            if (!takeValue() || value.trimmed().isEmpty())
                return bad(QStringLiteral("%1 needs a value").arg(option));
            keyOption = option;
            spec.key = key;
            spec.value = value;
        }
        if (isKey) continue;

        if (rules.allStudents && option == QLatin1String("--all-students")) {
            if (inlineValue) return bad(QStringLiteral("--all-students takes no value"));
            // The field itself is the seen mark, so parsed must come in with allStudents false.
            if (parsed.allStudents) return bad(QStringLiteral("--all-students is given twice"));
            parsed.allStudents = true;
            continue;
        }

        // Each known option below sets both pointers and the other branches return, so neither is
        // null past the chain and one piece of code can do the repeat and value checks.
        bool* seen = nullptr;
        QString* target = nullptr;
        if (option == QLatin1String("--data-folder")) {
            seen = &haveFolder;
            target = &parsed.folder;
        } else if (option == QLatin1String("--out")) {
            seen = &haveOut;
            target = &parsed.out;
        } else if (rules.outDir && option == QLatin1String("--out-dir")) {
            seen = &haveOutDir;
            target = &parsed.outDir;
        } else if (option == QLatin1String("--term")) {
            seen = &haveTerm;
            target = &term;
        } else if (option == QLatin1String("--date")) {
            seen = &haveDate;
            target = &date;
        } else if (option.startsWith(QLatin1Char('-'))) {
            return bad(QStringLiteral("unknown option %1").arg(option));
        } else {
            return bad(QStringLiteral("unexpected argument %1").arg(option));
        }
        if (*seen) return bad(QStringLiteral("%1 is given twice").arg(option));
        *seen = true;
        if (!takeValue() || value.trimmed().isEmpty())
            return bad(QStringLiteral("%1 needs a value").arg(option));
        *target = value;
    }

    if (!haveFolder) return bad(QStringLiteral("--data-folder is required"));
    if (parsed.allStudents) {
        if (!keyOption.isEmpty())
            return bad(QStringLiteral("%1 and --all-students cannot be used together").arg(keyOption));
        if (haveOut && haveOutDir) return bad(QStringLiteral("--out and --out-dir cannot be used together"));
        // With outWithAll off, --all-students with only --out is refused for want of --out-dir;
        // with it on, that line passes.
        if (!haveOutDir && !(rules.outWithAll && haveOut))
            return bad(rules.outWithAll ? QStringLiteral("--out or --out-dir is required with --all-students")
                                        : QStringLiteral("--out-dir is required with --all-students"));
    } else {
        if (haveOutDir) return bad(QStringLiteral("--out-dir needs --all-students"));
        // No filter option is demanded: --data-folder and --out alone are enough.
        if (!haveOut) return bad(QStringLiteral("--out is required"));
    }
    if (haveTerm && haveDate) return bad(QStringLiteral("--term and --date cannot be used together"));
    if (haveDate) {
        // Only a real date in this form passes: 30 February gives an invalid QDate and is refused.
        spec.date = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        if (!spec.date.isValid())
            return bad(QStringLiteral("--date %1 is not a date written yyyy-MM-dd").arg(date));
    }
    // Set even when --term was not given, which leaves the filter with an empty term.
    spec.term = term;
    return true;
}

} // namespace qv
