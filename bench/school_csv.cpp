// The timetable CSV export of one student and of one room of a demo school, each against the
// bare query of that student's enrollments (of that room's classes), stepped through SQLite's
// C interface on an open connection.
#include "demoschool.h"
#include "sqlitefloor.h"

#include <QCoreApplication>

#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/scheduling/timetablecsv.h"

#include <QTemporaryDir>

using namespace qv;
using namespace qvbench;

namespace {

void BM_CsvExport(benchmark::State& state) {
    const bool room = state.range(1) != 0;
    const QString folder = DemoSchoolFolder(DemoSize(state.range(0)));
    TDatabase db;
    db.setDirectory(folder);
    db.connect();
    TimetableFilterSpec spec;
    spec.key = room ? TimetableFilterSpec::Key::Room : TimetableFilterSpec::Key::Student;
    spec.value = db.scalar(room ? QStringLiteral("SELECT min(Room) FROM Classes")
                                : QStringLiteral("SELECT min(StudentID) FROM StudentClasses"))
                     .toString();
    spec.term = QStringLiteral("F25");
    const QString sql = room ? QStringLiteral("SELECT Class FROM Classes WHERE Room = ?")
                             : QStringLiteral("SELECT Class FROM StudentClasses WHERE StudentID = ?");
    SqliteFloor floor(DatabaseFileIn(folder));
    const double baseline = SecondsPerCall([&] { floor.run(sql, {spec.value}); });
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("timetable.csv"));
    RatioTimer timer;
    for (auto _ : state) {
        QString error;
        if (!ExportTimetableCsv(folder, spec, file, &error)) state.SkipWithError(qPrintable(error));
    }
    timer.report(state, baseline,
                 room ? QStringLiteral("the room's class query")
                      : QStringLiteral("the student's enrollment query"),
                 (room ? QStringLiteral("room ") : QStringLiteral("student ")) + spec.value);
}

BENCHMARK(BM_CsvExport)
    ->ArgNames({"size", "room"})
    ->Args({int(DemoSize::Large), 0})
    ->Args({int(DemoSize::Large), 1})
    ->Args({int(DemoSize::XLarge), 0})
    ->Args({int(DemoSize::XLarge), 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the SQL drivers need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
