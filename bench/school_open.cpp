// Opening a demo school's data folder as the program does (the data-folder test, the connection
// and every table component), against a bare SQLite connection to the same file.
#include "demoschool.h"

#include <QCoreApplication>

#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace qv;
using namespace qvbench;

namespace {

void BareOpen(const QString& folder) {
    const QString name = QStringLiteral("bench-bare");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(DatabaseFileIn(folder));
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        q.next();
        benchmark::DoNotOptimize(q.value(0).toInt());
    }
    QSqlDatabase::removeDatabase(name);
}

void BM_OpenDataFolder(benchmark::State& state) {
    const QString folder = DemoSchoolFolder(DemoSize(state.range(0)));
    const double baseline = SecondsPerCall([&] { BareOpen(folder); });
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
