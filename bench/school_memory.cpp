// Peak memory on the xlarge demo school as a person uses the program: start (the data folder
// opened with every table component), the timetable with every class, then the Students table
// as the data manager shows it. The data manager window does not exist yet; its grid is stood in
// for by reading every row and column of Students into memory. Window memory (Qt Widgets, fonts,
// the painted timetable) is not part of this figure.
#include "demoschool.h"

#include <QCoreApplication>

#include "core/datastore/datamodule.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/timetablebuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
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

void BM_PeakMemory(benchmark::State& state) {
    const QString folder = DemoSchoolFolder(DemoSize(state.range(0)));
    const double dbMB = double(QFileInfo(folder + QStringLiteral("/Quorvin.db")).size()) / (1024.0 * 1024.0);
    const bool reset = ResetPeak();
    const double before = PeakMB();
    double start = 0, timetable = 0, students = 0;
    size_t blocks = 0, rows = 0;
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

        QVector<QVariantList> grid;
        QSqlQuery q(dm.DB.sqlDatabase());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM Students ORDER BY StudentID"));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            grid << row;
        }
        rows = size_t(grid.size());
        students = PeakMB();
    }
    state.counters["MB_before"] = before;
    state.counters["MB_start"] = start;
    state.counters["MB_timetable"] = timetable;
    state.counters["MB_students"] = students;
    state.counters["db_MB"] = dbMB;
    state.counters["ratio"] = before > 0 ? students / before : 0;
    state.SetLabel(
        QStringLiteral("%1, peak vs the process before opening%2; %3 blocks, %4 students read")
            .arg(SizeLabel(state),
                 reset ? QString() : QStringLiteral(" (peak not reset: includes making the school)"))
            .arg(blocks)
            .arg(rows)
            .toStdString());
    QTextStream(stdout)
        << "Peak memory on the " << SizeLabel(state) << " school: " << QString::number(start, 'f', 0)
        << " MB after start, " << QString::number(timetable, 'f', 0)
        << " MB with the timetable of all classes, " << QString::number(students, 'f', 0)
        << " MB with Students read whole (stand-in for the data manager, which is not built yet);"
        << " database file " << QString::number(dbMB, 'f', 0) << " MB.\n";
}

BENCHMARK(BM_PeakMemory)->Arg(int(DemoSize::XLarge))->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the SQL drivers need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
