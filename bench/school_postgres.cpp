// A school on a PostgreSQL server against the same school in its own SQLite file, in the same
// run: opening the data folder, the timetable rebuilt with every class, and one student's grid.
// Each figure's ratio is server time / SQLite time. Needs a server: scripts/bench.sh starts a
// throwaway one (scripts/pgtest.sh) and names it in QUORVIN_BENCH_PG_STATE; without it the
// benchmarks are skipped.
#include "demoschool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/config/inifile.h"
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/dbserver.h"
#include "core/datastore/migrate.h"
#include "core/scheduling/gridfill.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/schedulegrid.h"
#include "core/scheduling/timerows.h"
#include "core/scheduling/timetablebuilder.h"
#include "core/scheduling/timetablecsv.h"

using namespace qv;
using namespace qvbench;

namespace {

// Reads one key=value line from the file named server in the state directory. The equals sign is
// part of the match, so port does not match a longer key that starts the same way. For port=5433
// the text after the first five characters, 5433, is returned. The first matching line wins, and a
// missing file or key gives an empty string.
QString stateValue(const QString& key) {
    QFile f(QDir(qEnvironmentVariable("QUORVIN_BENCH_PG_STATE")).filePath(QStringLiteral("server")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1).trimmed();
    return {};
}

// Only the database name varies; the rest comes from the state file, read again for each value. A
// missing port would become 0 here, which is why the benchmarks call haveServer first.
ServerSettings server(const QString& database) {
    ServerSettings s;
    s.server = true;
    s.host = stateValue(QStringLiteral("host"));
    s.port = stateValue(QStringLiteral("port")).toInt();
    s.user = stateValue(QStringLiteral("user"));
    s.passwordFile = stateValue(QStringLiteral("passfile"));
    s.database = database;
    return s;
}

// The demo school of this size copied to a fresh server database, and a data folder naming it.
QString ServerSchoolFolder(DemoSize size) {
    // Static, so the folders last until the process ends and the paths remembered in made stay
    // valid between benchmarks.
    static QTemporaryDir root;
    static QHash<int, QString> made;
    // The copy is made once per size; later benchmarks and repeated calls share the same database.
    if (made.contains(int(size))) return made[int(size)];
    // The process ID keeps runs going on at the same time apart. The name is all lower case
    // because it stands unquoted in the SQL below, where PostgreSQL folds names to lower case, and
    // must match the name used to connect.
    const QString name = QStringLiteral("qvbench_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(size));
    {
        // PostgreSQL cannot drop or create the database a connection is using, so this work goes
        // through the postgres database. The block ends that connection before the copy begins.
        TDatabase admin(QStringLiteral("Admin"));
        ConnectServer(admin, server(QStringLiteral("postgres")));
        admin.execDirect(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        // template0 is needed because PostgreSQL accepts an encoding or locale that differs from
        // the template's only with it. C.UTF-8 sorts text by code point, as SQLite's default
        // collation does for UTF-8.
        admin.execDirect(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'").arg(name));
    }
    const QString source = DemoSchoolFolder(size);
    const QString folder = root.path() + QStringLiteral("/school%1/").arg(int(size));
    QDir().mkpath(folder);
    {
        TDatabase from, to(QStringLiteral("Target"));
        from.setDirectory(source);
        from.connect();
        ConnectServer(to, server(name));
        CopySchool(from, to);
        // Freshly loaded tables have no planner statistics yet. Gathering them now keeps the query
        // plans from resting on default guesses.
        to.execDirect(to.dialect().analyzeStatement());
    }
    // The settings of the school (days, formats) with the server named in them.
    QFile::copy(DataSettingsFileIn(source), folder + QStringLiteral("Quorvin.Ini"));
    // QFile::copy carries over the permissions of the source, so a read-only settings file would
    // otherwise refuse the writes below.
    QFile::setPermissions(folder + QStringLiteral("Quorvin.Ini"), QFile::ReadOwner | QFile::WriteOwner);
    IniFile ini(folder + QStringLiteral("Quorvin.Ini"));
    const ServerSettings s = server(name);
    ini.writeString(QStringLiteral("Database"), QStringLiteral("Engine"), QStringLiteral("PostgreSQL"));
    ini.writeString(QStringLiteral("Database"), QStringLiteral("Host"), s.host);
    ini.writeInteger(QStringLiteral("Database"), QStringLiteral("Port"), s.port);
    ini.writeString(QStringLiteral("Database"), QStringLiteral("Database"), s.database);
    ini.writeString(QStringLiteral("Database"), QStringLiteral("User"), s.user);
    // The setting holds the path of the password file, not the password.
    ini.writeString(QStringLiteral("Database"), QStringLiteral("PasswordFile"), s.passwordFile);
    // Recorded last: if a step above throws, the size stays unknown and the next call starts over,
    // beginning with the DROP.
    made.insert(int(size), folder);
    return folder;
}

// Takes a port in the state file as the sign of a server and does not try to connect.
// SkipWithError does not leave the benchmark function, so the caller must return when this is
// false.
bool haveServer(benchmark::State& state) {
    if (!stateValue(QStringLiteral("port")).isEmpty()) return true;
    state.SkipWithError("no test server (QUORVIN_BENCH_PG_STATE; scripts/bench.sh starts one)");
    return false;
}

// One complete opening, from the folder test to the last table. It throws instead of reporting to
// a benchmark state because the baseline calls it too, where no state is passed. The data module
// is destroyed on return, so closing is part of the time.
void openFolder(const QString& folder) {
    if (!HasDataFiles(folder)) throw std::runtime_error("not a data folder");
    TDM dm;
    dm.connectTo(folder);
    for (TTable* t : dm.tables())
        dm.OpenTable(*t);
    benchmark::DoNotOptimize(dm.tblClasses.active());
}

// Connects anew on each call, so both sides of the ratio include the connection and the reading of
// the settings as well as the build. The fixed date gives every run the same input.
void rebuild(const QString& folder) {
    TDatabase db;
    db.setDirectory(folder);
    db.connect();
    TSchedule schedule;
    const TimetableSettings settings = TimetableSettings::fromDataFolder(folder);
    PlannerModel model = BuildTimetable(db, schedule, settings, true, QDate(2025, 10, 1));
    benchmark::DoNotOptimize(model.items().size());
}

// The grid of the first enrolled student, on an open connection.
struct StudentGrid {
    // Does everything that should stay out of the measured time: the connection, the settings, the
    // choice of student and the filter on the schedule.
    explicit StudentGrid(const QString& folder) : settings(TimetableSettings::fromDataFolder(folder)) {
        db.setDirectory(folder);
        db.connect();
        TimetableFilterSpec spec;
        spec.key = TimetableFilterSpec::Key::Student;
        // The smallest ID that occurs in the enrollments, so the student has at least one class.
        // Each side looks it up in its own database.
        spec.value = db.scalar(QStringLiteral("SELECT min(StudentID) FROM StudentClasses")).toString();
        spec.applyTo(schedule);
    }
    // Starts from an empty grid each time and reads the time rows from the database again. Rows
    // and day columns are set up before the fill, which places the classes in them.
    void run() {
        ScheduleGrid grid;
        LoadTimeRows(grid, ReadTimeRows(db), settings.timeFormat);
        SetDayColumns(grid, DayCodes(settings.daysOfWeek));
        FillScheduleGrid(grid, db, schedule, settings.cellTemplate);
        benchmark::DoNotOptimize(grid.rowCount());
    }
    TDatabase db;
    TimetableSettings settings;
    TSchedule schedule;
};

void BM_ServerOpenDataFolder(benchmark::State& state) {
    if (!haveServer(state)) return;
    const QString file = DemoSchoolFolder(DemoSize(state.range(0)));
    // Creating and filling the server database may take place here, before either side is timed.
    const QString onServer = ServerSchoolFolder(DemoSize(state.range(0)));
    const double baseline = SecondsPerCall([&] { openFolder(file); });
    RatioTimer timer;
    for (auto _ : state)
        openFolder(onServer);
    timer.report(state, baseline, QStringLiteral("the same on SQLite"));
}

void BM_ServerTimetableAllClasses(benchmark::State& state) {
    if (!haveServer(state)) return;
    const QString file = DemoSchoolFolder(DemoSize(state.range(0)));
    const QString onServer = ServerSchoolFolder(DemoSize(state.range(0)));
    const double baseline = SecondsPerCall([&] { rebuild(file); }, 1.0);
    RatioTimer timer;
    for (auto _ : state)
        rebuild(onServer);
    timer.report(state, baseline, QStringLiteral("the same on SQLite"));
}

void BM_ServerStudentGrid(benchmark::State& state) {
    if (!haveServer(state)) return;
    // Both objects live through the whole benchmark, so their connections stay open and only the
    // grid work is compared.
    StudentGrid file(DemoSchoolFolder(DemoSize(state.range(0))));
    StudentGrid onServer(ServerSchoolFolder(DemoSize(state.range(0))));
    const double baseline = SecondsPerCall([&] { file.run(); });
    RatioTimer timer;
    for (auto _ : state)
        onServer.run();
    timer.report(state, baseline, QStringLiteral("the same on SQLite"));
}

// The three benchmarks use the same size and therefore share one server copy.
BENCHMARK(BM_ServerOpenDataFolder)->Arg(int(DemoSize::Large))->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ServerTimetableAllClasses)->Arg(int(DemoSize::Large))->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ServerStudentGrid)->Arg(int(DemoSize::Large))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the SQL drivers need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
