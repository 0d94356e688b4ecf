/*
 * Imports a delimited text file into one table from the command line. parse() fills Options and
 * reports the first bad argument; RunImportCsvCommand then reads and splits the file, settles the
 * delimiter and formats, and only after that opens the data folder and passes the rows to
 * ImportIntoTable. Problems with the file therefore surface before the database is opened.
 */
#include "core/session/importcsvcommand.h"

#include "core/common/csvfile.h"
#include "core/common/prompter.h"
#include "core/datamanager/csvimport.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/session/wiring.h"

#include <QSet>
#include <QTextStream>

namespace qv {

const char* const ImportCsvUsage =
    "import-csv --data-folder DIR --table NAME --file F [--delimiter C] [--date-order DMY|MDY|YMD|...] "
    "[--decimal C] [--no-header] [--columns A,B,C] [--dry-run]";

namespace {

constexpr const char* kCommand = "quorvin import-csv: ";

// A null delimiter or an empty dateOrder means the option was not given, and the value is then
// worked out from the file. The decimal mark is not detected: it is a point unless --decimal
// changes it.
struct Options {
    QString folder, table, file, dateOrder;
    QChar delimiter, decimal = u'.';
    QStringList columns;
    bool noHeader = false, dryRun = false;
};

// One character, or a name for the ones a shell makes awkward.
bool parseChar(const QString& value, QChar& c) {
    if (value == QLatin1String("tab") || value == QLatin1String("\\t"))
        c = u'\t';
    else if (value == QLatin1String("space"))
        c = u' ';
    else if (value.size() == 1 && value[0] != u'"' && value[0] != u'\n' && value[0] != u'\r')
        c = value[0];
    else
        return false;
    return true;
}

// Returns an empty string on success, otherwise the text of the first problem; `o` may then be
// partly filled and must not be used.
QString parse(const QStringList& args, Options& o) {
    QSet<QString> seen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString option = args[i], value;
        bool inlineValue = false;
        // The split is at the first '=', so a value may hold more of them: --file=a=b.csv gives
        // the option --file and the value a=b.csv.
        if (option.startsWith(QLatin1String("--")) && option.contains(u'=')) {
            value = option.mid(option.indexOf(u'=') + 1);
            option = option.left(option.indexOf(u'='));
            inlineValue = true;
        }
        // Tested after the split, so "--table X" and "--table=X" count as the same option.
        if (seen.contains(option)) return option + QStringLiteral(" is given twice");
        seen.insert(option);
        if (option == QLatin1String("--no-header") || option == QLatin1String("--dry-run")) {
            if (inlineValue) return option + QStringLiteral(" takes no value");
            (option == QLatin1String("--no-header") ? o.noHeader : o.dryRun) = true;
            continue;
        }
        const QStringList valued{QStringLiteral("--data-folder"), QStringLiteral("--table"),
                                 QStringLiteral("--file"),        QStringLiteral("--delimiter"),
                                 QStringLiteral("--date-order"),  QStringLiteral("--decimal"),
                                 QStringLiteral("--columns")};
        if (!valued.contains(option))
            return option.startsWith(u'-') ? QStringLiteral("unknown option ") + option
                                           : QStringLiteral("unexpected argument ") + option;
        // The next argument is taken as it stands, even with leading dashes: in "--table
        // --dry-run" the table name becomes "--dry-run".
        if (!inlineValue) {
            if (i + 1 >= args.size()) return option + QStringLiteral(" needs a value");
            value = args[++i];
        }
        if (value.isEmpty()) return option + QStringLiteral(" needs a value");
        if (option == QLatin1String("--data-folder"))
            o.folder = value;
        else if (option == QLatin1String("--table"))
            o.table = value;
        else if (option == QLatin1String("--file"))
            o.file = value;
        else if (option == QLatin1String("--date-order")) {
            o.dateOrder = value.toUpper();
            if (!DateOrders().contains(o.dateOrder))
                return QStringLiteral("--date-order must be one of ") + DateOrders().join(u',');
        } else if (option == QLatin1String("--delimiter")) {
            if (!parseChar(value, o.delimiter))
                return QStringLiteral("--delimiter needs one character (or tab, space)");
        } else if (option == QLatin1String("--decimal")) {
            // A digit as the mark could not be told from the digits of the number itself.
            if (!parseChar(value, o.decimal) || o.decimal.isDigit())
                return QStringLiteral("--decimal needs one character");
        } else {
            // Empty names are kept so that the others hold their position: "A,,C" gives three
            // entries, and the field check below passes over the blank one.
            for (const QString& c : value.split(u','))
                o.columns << c.trimmed();
        }
    }
    for (const char* required : {"--data-folder", "--table", "--file"})
        if (!seen.contains(QLatin1String(required)))
            return QLatin1String(required) + QStringLiteral(" is required");
    // This waits until the loop is done because --columns may come before --table. From here on
    // the table goes by the spelling of its definition, not the one typed.
    const TableDef* def = FindTableDef(o.table);
    if (!def) return TableNotFoundMessage(o.table);
    o.table = def->name;
    for (const QString& c : std::as_const(o.columns))
        if (!c.isEmpty() && def->fieldIndex(c) < 0)
            return QStringLiteral("--columns: the table %1 has no field %2").arg(def->name, c);
    return {};
}

int failure(QTextStream& err, const QString& text) {
    err << kCommand << text << "\n";
    err.flush();
    return 1;
}

} // namespace

int RunImportCsvCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    Options o;
    if (const QString problem = parse(args, o); !problem.isEmpty()) {
        err << kCommand << problem << " (see quorvin --help)\n";
        err.flush();
        return 2;
    }
    // The file is read before the school is opened: a wrong file changes nothing.
    const TextFile file = ReadTextFile(o.file);
    if (!file.error.isEmpty()) return failure(err, file.error);
    // A given delimiter wins over the proposed one; when the text suggests none, a comma is used.
    QChar delimiter = !o.delimiter.isNull() ? o.delimiter : ProposeDelimiter(file.text);
    if (delimiter.isNull()) delimiter = u',';
    const QList<CsvRecord> records = SplitCsvRecords(file.text, delimiter);
    ImportSource source = ImportSourceFromRecords(records, !o.noHeader);
    // These names replace any taken from the file. Whether the first line is a header still
    // depends on --no-header alone.
    if (!o.columns.isEmpty()) {
        source.names = o.columns;
        source.namesLine = 0;
        source.namesMustMatch = true;
    }
    ImportOptions options;
    options.checkOnly = o.dryRun;
    // Going on after the first bad row lets one run report more than one problem.
    options.stopAtFirst = false;
    options.formats.decimal = o.decimal;
    if (!o.dateOrder.isEmpty()) {
        options.formats.dateOrder = o.dateOrder;
    } else {
        // The header line is left out of the guess, as its names are not data. When no date order
        // is detected, the default in ImportOptions stays.
        const FormatGuess guess = DetectFormats(o.noHeader ? records : records.mid(1));
        if (!guess.dateOrder.isEmpty()) options.formats.dateOrder = guess.dateOrder;
    }

    if (const DataFolderCheck check = InspectDataFolder(o.folder); !check.ready())
        return failure(err, check.describe(o.folder));
    try {
        InstallCoreHooks();
        TDM dm;
        dm.connectTo(o.folder);
        if (o.dryRun) dm.leaveWithoutStamp();
        // A dry run imports nothing, so a read-only folder is refused only for a real import.
        if (dm.DB.readOnly() && !o.dryRun)
            return failure(err, QStringLiteral("the data folder cannot be written; nothing imported"));
        const ImportResult r = ImportIntoTable(dm, o.table, source, options);
        // Notices are printed but do not affect the exit code; that depends on r.ok().
        for (const QString& n : r.notices)
            err << kCommand << n << "\n";
        for (const ImportProblem& p : r.problems)
            err << kCommand << p.text() << "\n";
        err.flush();
        if (!r.ok())
            return failure(err, QStringLiteral("%1 problem(s); nothing imported").arg(r.problems.size()));
        if (o.dryRun)
            out << kCommand << r.accepted << " rows checked for " << o.table
                << ", no problem found; nothing imported (dry run)\n";
        else
            out << kCommand << r.imported << " rows imported into " << o.table << "\n";
        out.flush();
        // `dm` lives inside the try block, so it is already destroyed when one of the handlers
        // below writes its message.
        return 0;
    } catch (const EngineError& e) {
        return failure(err, e.message() + QStringLiteral("; nothing imported"));
    } catch (const std::exception& e) {
        return failure(err, QString::fromUtf8(e.what()) + QStringLiteral("; nothing imported"));
    }
}

} // namespace qv
