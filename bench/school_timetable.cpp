// The timetable rebuilt with every class of a demo school (against the bare selection query of
// the same rows), and the schedule grid of one student (against that student's enrollment query).
// Both baselines step their statement through SQLite's C interface: the floor of the work.
#include "demoschool.h"
#include "sqlitefloor.h"

#include <QCoreApplication>

#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/scheduling/gridfill.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/schedulegrid.h"
#include "core/scheduling/timerows.h"
#include "core/scheduling/timetablebuilder.h"
#include "core/scheduling/timetablecsv.h"

using namespace qv;
using namespace qvbench;

namespace {

// Taken from the enrollments, not from the list of students, so the result has at least one class.
// With no enrollments min() is NULL and the string is empty.
QString FirstEnrolledStudent(TDatabase& db) {
    return db.scalar(QStringLiteral("SELECT min(StudentID) FROM StudentClasses")).toString();
}

// The connection, the settings and the schedule are set up once, so the loop measures only the
// building of the timetable.
void BM_TimetableAllClasses(benchmark::State& state) {
    const QString folder = DemoSchoolFolder(DemoSize(state.range(0)));
    TDatabase db;
    db.setDirectory(folder);
    db.connect();
    TSchedule schedule;
    const TimetableSettings settings = TimetableSettings::fromDataFolder(folder);
    // All classes shown: the selection binds nothing.
    const TimetableSelection selection = TimetableSelectionSql(schedule, true);
    SqliteFloor floor(DatabaseFileIn(folder));
    int rows = 0;
    // Keeps the row count of the last baseline run, which is reported below as the number of
    // classes.
    const double baseline = SecondsPerCall([&] { rows = floor.run(selection.sql); });
    RatioTimer timer;
    for (auto _ : state) {
        // The flag true matches the one given to TimetableSelectionSql above, so the build and its
        // baseline cover the same classes. The date is fixed to keep the input the same on any
        // day.
        PlannerModel model = BuildTimetable(db, schedule, settings, true, QDate(2025, 10, 1));
        benchmark::DoNotOptimize(model.items().size());
    }
    timer.report(state, baseline, QStringLiteral("the selection query"));
    state.counters["classes"] = rows;
}

void BM_StudentGrid(benchmark::State& state) {
    const QString folder = DemoSchoolFolder(DemoSize(state.range(0)));
    TDatabase db;
    db.setDirectory(folder);
    db.connect();
    const QString student = FirstEnrolledStudent(db);
    const TimetableSettings settings = TimetableSettings::fromDataFolder(folder);
    TSchedule schedule;
    TimetableFilterSpec spec;
    spec.key = TimetableFilterSpec::Key::Student;
    spec.value = student;
    // The filter goes into the schedule once, and each fill below reads it from there.
    spec.applyTo(schedule);
    SqliteFloor floor(DatabaseFileIn(folder));
    // Fetches only the class keys of the same student, bound as the single parameter. The time
    // rows and the cell texts have no counterpart in this baseline.
    const double baseline = SecondsPerCall([&] {
        floor.run(QStringLiteral("SELECT Class FROM StudentClasses WHERE StudentID = ?"), {student});
    });
    RatioTimer timer;
    for (auto _ : state) {
        // A new grid for each iteration, so nothing carries over from the one before. The time
        // rows and day columns must be in place before the classes are filled in.
        ScheduleGrid grid;
        LoadTimeRows(grid, ReadTimeRows(db), settings.timeFormat);
        SetDayColumns(grid, DayCodes(settings.daysOfWeek));
        FillScheduleGrid(grid, db, schedule, settings.cellTemplate);
        benchmark::DoNotOptimize(grid.rowCount());
    }
    timer.report(state, baseline, QStringLiteral("the student's enrollment query"));
}

BENCHMARK(BM_TimetableAllClasses)
    ->Arg(int(DemoSize::Large))
    ->Arg(int(DemoSize::XLarge))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_StudentGrid)
    ->Arg(int(DemoSize::Large))
    ->Arg(int(DemoSize::XLarge))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the SQL drivers need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
