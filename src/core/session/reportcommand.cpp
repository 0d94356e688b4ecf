/*
 * Runs one report template to a PDF: the arguments are checked and turned into a filter, the
 * template is found and loaded, the data folder is opened, and the prepared pages are written to
 * the output path. The template's name picks the way to the data. The report card reads one
 * dataset for one student, while other templates pass through PrepareReportData with the whole
 * filter. Failures leave as one line on `err`, with 2 for arguments that cannot be used and 1 for
 * the rest.
 */
#include "core/session/reportcommand.h"

#include "core/datastore/engineerror.h"
#include "core/datastore/outputguard.h"
#include "core/reports/reportdata.h"
#include "core/scheduling/exportsource.h"
#include "core/session/commandargs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace qv {

const char* const ReportUsage =
    "report --data-folder DIR --template NAME --pdf OUT [--student|--instructor|--class|--room KEY] "
    "[--term TERM | --date yyyy-MM-dd] [--sql CONDITION] [--paper A4|Letter]";

namespace {

constexpr const char* Command = "report";

// The template file: a path as given when it names a file, else NAME (".fr3" added when it has
// no extension) in the data folder's report folder.
QString templateFile(const QString& folder, const QString& name) {
    // An existing file wins over the report folder, and a relative path is looked up from the
    // current directory. The name comes back unchanged, so no extension is added here.
    if (QFileInfo(name).isFile()) return name;
    QString file = name;
    // The suffix is whatever follows the last dot: "Grades" gets the extension, "Grades.fr3" keeps
    // its own, and "Term.1" counts as having one already.
    if (QFileInfo(file).suffix().isEmpty()) file += QLatin1String(ReportFileExtension);
    // QDir::filePath returns an absolute name as it is, so such a name is not put below the report
    // folder. Whether the file exists is not tested here.
    return QDir(QDir(folder).filePath(QStringLiteral("Reports"))).filePath(file);
}

} // namespace

int RunReportCommand(const QStringList& args, QTextStream& err) {
    const ParsedArgs p = ParseCommandArgs(args,
                                          {"--data-folder", "--template", "--pdf", "--student", "--instructor",
                                           "--class", "--room", "--term", "--date", "--sql", "--paper"},
                                          {});
    if (!p.error.isEmpty()) return CommandFailure(err, Command, p.error, 2);
    // A missing option reads as an empty value, so absent, empty and blank are all refused alike.
    // The loop stops at the first one in this order.
    for (const char* required : {"--data-folder", "--template", "--pdf"})
        if (p.values.value(QLatin1String(required)).trimmed().isEmpty())
            return CommandFailure(err, Command, QStringLiteral("%1 is required").arg(QLatin1String(required)), 2);
    // Presence counts here, not content: an empty --term beside --date is refused too.
    if (p.values.contains("--term") && p.values.contains("--date"))
        return CommandFailure(err, Command, QStringLiteral("--term and --date cannot be used together"), 2);
    const QString folder = p.values.value("--data-folder");
    const QString out = p.values.value("--pdf");

    ReportFilter filter;
    filter.student = p.values.value("--student");
    filter.instructor = p.values.value("--instructor");
    filter.klass = p.values.value("--class");
    filter.room = p.values.value("--room");
    filter.sql = p.values.value("--sql");
    // Without --date the filter keeps the date mode it was constructed with.
    if (p.values.contains("--date")) {
        filter.dateFilter = ReportDateFilter::Date;
        // The text must fit the pattern and name a real day: February 30 in the right layout still
        // gives an invalid date.
        filter.date = QDate::fromString(p.values.value("--date"), QStringLiteral("yyyy-MM-dd"));
        if (!filter.date.isValid())
            return CommandFailure(err, Command,
                                  QStringLiteral("--date %1 is not a date written yyyy-MM-dd").arg(p.values.value("--date")), 2);
    }
    filter.term = p.values.value("--term");
    QString paper = p.values.value("--paper");
    // Case is ignored on input but one spelling is kept, so "a4" becomes "A4" before it reaches
    // the page size. An empty value leaves the template's own paper in force.
    if (!paper.isEmpty()) {
        if (paper.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) paper = QStringLiteral("A4");
        else if (paper.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0) paper = QStringLiteral("Letter");
        else return CommandFailure(err, Command, QStringLiteral("--paper must be A4 or Letter"), 2);
    }

    // The cast gives null both without an application object and with a plain QCoreApplication, so
    // either case stops before the template or the data is read.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return CommandFailure(err, Command, QStringLiteral("reports need the program's fonts, which are not loaded"), 1);
    // The output path is judged against the data folder before any work is done. An empty answer
    // means it is accepted.
    if (const QString refused = RefuseOutputTarget(out, folder); !refused.isEmpty())
        return CommandFailure(err, Command, refused, 1);

    const QString file = templateFile(folder, p.values.value("--template"));
    // The base name is compared without its extension and without regard to case, so
    // "frreportcard.fr3" matches. A match also exempts the file from the reserved prefix test that
    // follows.
    const bool reportCard =
        QFileInfo(file).completeBaseName().compare(QLatin1String("frReportCard"), Qt::CaseInsensitive) == 0;
    if (!reportCard && QFileInfo(file).fileName().startsWith(QLatin1String(ReservedReportPrefix), Qt::CaseInsensitive))
        return CommandFailure(err, Command,
                              QStringLiteral("%1 is one of the program's own templates").arg(QDir::toNativeSeparators(file)), 2);
    // The student key goes straight into the report card's statement, so there must be one.
    if (reportCard && filter.student.isEmpty())
        return CommandFailure(err, Command, QStringLiteral("the report card needs --student"), 2);

    try {
        ReportTemplate t = LoadReportTemplate(file);
        if (!paper.isEmpty()) t.page.size = paper;
        ExportSource source;
        if (const QString why = OpenExportSource(folder, source); !why.isEmpty())
            return CommandFailure(err, Command, why, 1);

        ReportRunData data;
        // Of the filter, the report card uses the student alone. The other fields matter only in
        // the branch below.
        if (reportCard) {
            data.general = ReadReportDataset(source.db, ReportCardStatement(filter.student),
                                             QLatin1String(ReportDataset2));
            data.report.name = QLatin1String(ReportDataset1);
        } else {
            ReportRunInput in;
            in.filter = filter;
            in.timetable = source.settings;
            // The data folder's own NoLines setting, as the Reporting window applies it.
            in.noLines = source.settings.noLines;
            // The template's own statement and the scheduling type decide which of the four lists
            // a report may be narrowed by.
            in.lists = EnabledReportFilters(t.statement(), source.settings.schedulingType != 0);
            const std::pair<const char*, bool> used[] = {{"--student", in.lists.student},
                                                         {"--instructor", in.lists.instructor},
                                                         {"--class", in.lists.klass},
                                                         {"--room", in.lists.room}};
            // An option the report cannot use is an error instead of being ignored. With
            // lists.room false, "--room 12" ends here with code 2, before any report data is
            // prepared.
            for (const auto& [option, enabled] : used)
                if (!enabled && p.values.contains(QLatin1String(option)))
                    return CommandFailure(err, Command,
                                          QStringLiteral("this report cannot be narrowed by %1").arg(QLatin1String(option)), 2);
            data = PrepareReportData(t, source.db, in);
        }
        // The pages are complete before writing starts, so an exception while reading or laying
        // out leaves before WriteReportPdf is called.
        const PreparedReport pages = PrepareReport(t, data.datasets());
        QString why;
        if (!WriteReportPdf(pages, out, &why)) return CommandFailure(err, Command, why, 1);
    } catch (const ReportTemplateError& e) {
        // Messages may span lines, while `err` gets one line per failure, hence OneLineMessage in
        // each handler.
        return CommandFailure(err, Command, OneLineMessage(e.message()), 1);
    } catch (const ReportRunError& e) {
        return CommandFailure(err, Command, OneLineMessage(e.message()), 1);
    } catch (const EngineError& e) {
        return CommandFailure(err, Command, OneLineMessage(e.message()), 1);
    }
    return 0;
}

} // namespace qv
