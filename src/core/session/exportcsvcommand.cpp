#include "core/session/exportcsvcommand.h"

#include "core/scheduling/timetablecsv.h"

#include <QTextStream>

namespace qv {

const char* const ExportCsvUsage =
    "export-csv --data-folder DIR --out FILE [--student KEY | --room KEY | --class KEY | --instructor KEY | "
    "--sql CONDITION] [--term TERM | --date yyyy-MM-dd]";

namespace {

int usageError(QTextStream& err, const QString& text) {
    err << "quorvin export-csv: " << text << " (see quorvin --help)\n";
    err.flush();
    return 2;
}

} // namespace

int RunExportCsvCommand(const QStringList& args, QTextStream& err) {
    using Key = TimetableFilterSpec::Key;
    const std::pair<const char*, Key> keyOptions[] = {{"--student", Key::Student},
                                                      {"--room", Key::Room},
                                                      {"--class", Key::Class},
                                                      {"--instructor", Key::Instructor},
                                                      {"--sql", Key::Sql}};
    QString folder, out, term, date;
    bool haveFolder = false, haveOut = false, haveTerm = false, haveDate = false;
    QString keyOption;
    TimetableFilterSpec spec;

    for (qsizetype i = 0; i < args.size(); ++i) {
        QString option = args[i];
        QString value;
        bool inlineValue = false;
        if (option.startsWith(QLatin1String("--")) && option.contains(QLatin1Char('='))) {
            const qsizetype eq = option.indexOf(QLatin1Char('='));
            value = option.mid(eq + 1);
            option = option.left(eq);
            inlineValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        auto once = [&](bool& seen) -> bool {
            if (seen) return false;
            seen = true;
            return true;
        };

        bool isKey = false;
        for (const auto& [name, key] : keyOptions) {
            if (option != QLatin1String(name)) continue;
            isKey = true;
            if (!keyOption.isEmpty())
                return usageError(err,
                                  QStringLiteral("%1 and %2 cannot be used together").arg(keyOption, option));
            if (!takeValue()) return usageError(err, QStringLiteral("%1 needs a value").arg(option));
            if (value.trimmed().isEmpty())
                return usageError(err, QStringLiteral("%1 needs a value").arg(option));
            keyOption = option;
            spec.key = key;
            spec.value = value;
        }
        if (isKey) continue;

        bool* seen = nullptr;
        QString* target = nullptr;
        if (option == QLatin1String("--data-folder")) {
            seen = &haveFolder;
            target = &folder;
        } else if (option == QLatin1String("--out")) {
            seen = &haveOut;
            target = &out;
        } else if (option == QLatin1String("--term")) {
            seen = &haveTerm;
            target = &term;
        } else if (option == QLatin1String("--date")) {
            seen = &haveDate;
            target = &date;
        } else if (option.startsWith(QLatin1Char('-'))) {
            return usageError(err, QStringLiteral("unknown option %1").arg(option));
        } else {
            return usageError(err, QStringLiteral("unexpected argument %1").arg(option));
        }
        if (!once(*seen)) return usageError(err, QStringLiteral("%1 is given twice").arg(option));
        if (!takeValue() || value.trimmed().isEmpty())
            return usageError(err, QStringLiteral("%1 needs a value").arg(option));
        *target = value;
    }

    if (!haveFolder) return usageError(err, QStringLiteral("--data-folder is required"));
    if (!haveOut) return usageError(err, QStringLiteral("--out is required"));
    if (haveTerm && haveDate)
        return usageError(err, QStringLiteral("--term and --date cannot be used together"));
    if (haveDate) {
        spec.date = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        if (!spec.date.isValid())
            return usageError(err, QStringLiteral("--date %1 is not a date written yyyy-MM-dd").arg(date));
    }
    spec.term = term;

    QString error;
    if (!ExportTimetableCsv(folder, spec, out, &error)) {
        err << "quorvin export-csv: " << error << "\n";
        err.flush();
        return 1;
    }
    return 0;
}

} // namespace qv
