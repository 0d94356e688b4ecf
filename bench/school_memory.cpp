// Peak memory on the xlarge demo school as a person uses the program: start (the data folder
// opened with every table component), the timetable with every class, then the Data Manager
// window: its grid on Students paged from the first row to the last (the window's own grid
// model), then the Student Classes and Accounts Receivable pages, whose student lookups must not
// read every student. Besides memory, the time each of those pages takes to open.
#include "demoschool.h"

#include <QApplication>

#include "core/datamanager/dataviews.h"
#include "core/datastore/datamodule.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/timetablebuilder.h"
#include "ui/datamanager/fTables.h"
#include "ui/datamanager/formpage.h"
#include "ui/dbkit/dbcontrols.h"
#include "ui/dbkit/radiogroup.h"
#include "ui/dbkit/tablegrid.h"
#include "ui/dbkit/tablegridmodel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTextStream>
#include <malloc.h>

using namespace qv;
using namespace qvbench;

namespace {

// The process's peak resident memory (VmHWM) in MB.
double PeakMB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts the peak over from the present size, so that making the school first does not count.
bool ResetPeak() {
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// A Data Manager page opened as a click on its tab does: milliseconds, and the rows its student
// lookup holds afterwards.
struct PageOpen {
    double ms = 0;
    int lookupRows = 0;
    double peakMB = 0;
};

PageOpen OpenPage(TfrmTables& w, const QString& table) {
    PageOpen r;
    QElapsedTimer t;
    t.start();
    w.PageControl1->setCurrentIndex(w.pageIndexOf(table));
    QApplication::processEvents();
    r.ms = double(t.nsecsElapsed()) / 1e6;
    if (auto* lookup =
            qobject_cast<TDBLookupComboBox*>(w.formPage(table)->control(QStringLiteral("StudentID"))))
        r.lookupRows = lookup->heldRows();
    r.peakMB = PeakMB();
    return r;
}

void BM_PeakMemory(benchmark::State& state) {
    const QString folder = DemoSchoolFolder(DemoSize(state.range(0)));
    const double dbMB = double(QFileInfo(folder + QStringLiteral("/Quorvin.db")).size()) / (1024.0 * 1024.0);
    const bool reset = ResetPeak();
    const double before = PeakMB();
    double start = 0, timetable = 0, grid = 0;
    PageOpen classes, receivable;
    size_t blocks = 0;
    int rows = 0, cached = 0;
    for (auto _ : state) {
        TDM dm;
        dm.connectTo(folder);
        for (TTable* t : dm.tables())
            dm.OpenTable(*t);
        start = PeakMB();

        TSchedule schedule;
        const PlannerModel model = BuildTimetable(dm.DB, schedule, TimetableSettings::fromDataFolder(folder),
                                                  true, QDate(2025, 10, 1));
        blocks = model.items().size();
        timetable = PeakMB();

        TfrmTables w(dm);
        w.resize(924, 553);
        w.show();
        w.PageControl1->setCurrentIndex(0);
        w.RadioGroup1->setItemIndex(DataViewIndexOf(QStringLiteral("Students")));
        QApplication::processEvents();
        TTableGridModel* m = w.DBGrid1->gridModel();
        rows = m->rowCount();
        // Paged through from the first row to the last, as the scroll bar would.
        for (int r = 0; r < rows; r += TTableGridModel::PageSize / 2)
            benchmark::DoNotOptimize(m->data(m->index(r, 0)));
        w.DBGrid1->scrollToBottom();
        QApplication::processEvents();
        cached = m->cachedRowCount();
        grid = PeakMB();

        classes = OpenPage(w, QStringLiteral("StudentClasses"));
        receivable = OpenPage(w, QStringLiteral("AccountsReceivable"));
        w.reject();
    }
    state.counters["MB_before"] = before;
    state.counters["MB_start"] = start;
    state.counters["MB_timetable"] = timetable;
    state.counters["MB_grid"] = grid;
    state.counters["MB_pages"] = receivable.peakMB;
    state.counters["db_MB"] = dbMB;
    state.counters["ratio"] = before > 0 ? receivable.peakMB / before : 0;
    state.counters["SC_page_ms"] = classes.ms;
    state.counters["AR_page_ms"] = receivable.ms;
    state.SetLabel(
        QStringLiteral("%1, peak vs the process before opening%2; %3 blocks, %4 students in the grid")
            .arg(SizeLabel(state),
                 reset ? QString() : QStringLiteral(" (peak not reset: includes making the school)"))
            .arg(blocks)
            .arg(rows)
            .toStdString());
    const auto mb = [](double v) { return QString::number(v, 'f', 0); };
    QTextStream(stdout) << "Peak memory on the " << SizeLabel(state) << " school: " << mb(start)
                        << " MB after start, " << mb(timetable) << " MB with the timetable of all classes, "
                        << mb(grid) << " MB with the Data Manager's grid paged through all " << rows
                        << " students (" << cached << " rows held), " << mb(receivable.peakMB)
                        << " MB after its Student Classes and Accounts Receivable pages; database file "
                        << mb(dbMB) << " MB.\n"
                        << "Data Manager pages: Student Classes opened in "
                        << QString::number(classes.ms, 'f', 1) << " ms holding " << classes.lookupRows
                        << " lookup rows, Accounts Receivable in " << QString::number(receivable.ms, 'f', 1)
                        << " ms holding " << receivable.lookupRows << " lookup rows.\n";
}

BENCHMARK(BM_PeakMemory)->Arg(int(DemoSize::XLarge))->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The Data Manager window is made without showing it on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
