// The class roster report of the large demo school (every class, every enrollment) laid out and
// written as a PDF, against its bare query read whole through SQLite's C interface.
#include "demoschool.h"
#include "sqlitefloor.h"

#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/reports/reportdata.h"
#include "core/reports/starterreports.h"

#include <QGuiApplication>
#include <QTemporaryDir>

using namespace qv;
using namespace qvbench;

namespace {

// Opens the database, parses the template and measures the baseline before the loop, so each pass
// covers the query, the page layout and the PDF.
void BM_ClassRosterPdf(benchmark::State& state) {
    const QString folder = DemoSchoolFolder(DemoSize(state.range(0)));
    TDatabase db;
    db.setDirectory(folder);
    db.connect();
    ReportTemplate t = ParseReportTemplate(StarterReport(QStringLiteral("Class roster.fr3")), QStringLiteral("roster"));
    SqliteFloor floor(DatabaseFileIn(folder));
    // Runs the template's own statement on the same database file, so the ratio shows what the
    // report adds to a bare read.
    const double baseline = SecondsPerCall([&] { floor.run(t.statement()); });
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("roster.pdf"));
    ReportRunInput in;
    in.lists = EnabledReportFilters(t.statement(), false);
    int rows = 0, pages = 0;
    RatioTimer timer;
    for (auto _ : state) {
        // Caught inside the loop, so a failing report marks this benchmark with its message and
        // does not end the program.
        try {
            const ReportRunData data = PrepareReportData(t, db, in);
            const PreparedReport report = PrepareReport(t, data.datasets());
            QString error;
            // Each pass writes to the same path in the temporary folder, which is removed with its
            // content when the function ends.
            if (!WriteReportPdf(report, file, &error)) state.SkipWithError(qPrintable(error));
            // Overwritten in each pass; the label shows the figures of the last one and stays at 0
            // if no report was finished.
            rows = int(data.report.rows.size());
            pages = report.pageCount();
        } catch (const ReportRunError& e) {
            state.SkipWithError(qPrintable(e.message()));
        }
    }
    timer.report(state, baseline, QStringLiteral("the roster's query read whole"),
                 QStringLiteral("%1 rows, %2 pages").arg(rows).arg(pages));
}

BENCHMARK(BM_ClassRosterPdf)->ArgNames({"size"})->Arg(int(DemoSize::Large))->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    // Laying out text needs fonts and so a QGuiApplication; the offscreen platform, set before it
    // is created, spares it a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
