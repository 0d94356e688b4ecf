// Opening a demo school's data folder as the program does (the data-folder test, the connection
// and every table component), against a bare connection to the same file through SQLite's C
// interface that reads the table list.
#include "demoschool.h"
#include "sqlitefloor.h"

#include <QCoreApplication>

#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"

using namespace qv;
using namespace qvbench;

namespace {

void BM_OpenDataFolder(benchmark::State& state) {
    const QString folder = DemoSchoolFolder(DemoSize(state.range(0)));
    const double baseline = SecondsPerCall([&] { SqliteFloor::bareOpen(DatabaseFileIn(folder)); });
    RatioTimer timer;
    for (auto _ : state) {
        if (!HasDataFiles(folder)) state.SkipWithError("not a data folder");
        TDM dm;
        dm.connectTo(folder);
        for (TTable* t : dm.tables())
            dm.OpenTable(*t);
        benchmark::DoNotOptimize(dm.tblClasses.active());
    }
    timer.report(state, baseline, QStringLiteral("bare SQLite open"));
}

BENCHMARK(BM_OpenDataFolder)
    ->Arg(int(DemoSize::Large))
    ->Arg(int(DemoSize::XLarge))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the SQL drivers need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
