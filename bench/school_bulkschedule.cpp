// Bulk scheduling on the large demo school: every student of its wish list (5,000 students, up
// to six wished class types each) searched and enrolled by the bulk run, against the bare inserts
// of the same StudentClasses rows in one transaction through SQLite's C interface. Each run starts
// from a fresh copy of the school; after it the benchmark checks that no student has two classes
// that clash and that no class holds more students than its capacity.
#include "demoschool.h"

#include <QCoreApplication>

#include "core/common/progress.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/query.h"
#include "core/enrollment/bulkschedule.h"
#include "core/enrollment/bulkwishes.h"
#include "core/scheduling/classclash.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace qv;
using namespace qvbench;

namespace {

// Both fields hold UTF-8 bytes that the row owns. BareInserts hands SQLite plain pointers into
// them, so the vector of rows must stay alive and unchanged while the inserts run.
struct Row {
    QByteArray student, cls;
};

// A data folder holding a copy of the school's database, made outside the measured time.
QString FreshCopy(const QTemporaryDir& dir, const QString& school, int n) {
    // Each call needs a number not used before, because QFile::copy refuses to overwrite a file
    // that already exists.
    const QString folder = dir.filePath(QStringLiteral("run%1/").arg(n));
    // QFile::copy does not create missing directories, so the folder has to exist first.
    QDir().mkpath(folder);
    if (!QFile::copy(DatabaseFileIn(school), DatabaseFileIn(folder))) qFatal("cannot copy the school");
    return folder;
}

// Seconds to insert the rows in one transaction with the program's durability settings.
double BareInserts(const QString& folder, const std::vector<Row>& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(DatabaseFileIn(folder).toUtf8().constData(), &db) != SQLITE_OK) qFatal("cannot open the copy");
    // Set before BEGIN, since SQLite does not let the durability level change inside a
    // transaction. FULL makes the commit wait for the disk, and that wait belongs in the baseline.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Prepared once, before the clock starts, so the measured time covers the transaction, the
    // binding and the stepping but not the parsing of the SQL.
    sqlite3_prepare_v2(db, "INSERT INTO StudentClasses (StudentID, Class, Paid, Tentative) VALUES (?, ?, 0, 0)", -1,
                       &insert, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const Row& r : rows) {
        // A statement that has been stepped must be reset before new values can be bound to it. On
        // the first row this does nothing.
        sqlite3_reset(insert);
        // SQLITE_STATIC tells SQLite not to copy the text. That holds here because the bytes live
        // in rows, which outlasts the statement.
        sqlite3_bind_text(insert, 1, r.student.constData(), int(r.student.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, r.cls.constData(), int(r.cls.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) qFatal("bare insert failed: %s", sqlite3_errmsg(db));
    }
    // The commit is inside the measured time because this is where the rows are synced to disk.
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("bare commit failed");
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return seconds;
}

// "" when every student's classes are free of clashes and no class is over its capacity.
QString CheckSchool(TDM& dm) {
    const std::vector<ClassSlot> all = LoadAllClassSlots(dm);
    // The map points into the vector above, which is const and so never reallocates while the
    // pointers are in use.
    QHash<QString, const ClassSlot*> byKey;
    for (const ClassSlot& c : all)
        byKey.insert(c.key, &c);
    // The order puts all rows of one student next to each other, so one pass with a single list of
    // classes is enough.
    TQuery q(dm.DB, QStringLiteral("SELECT StudentID, Class FROM StudentClasses ORDER BY StudentID"));
    q.open();
    QString student;
    std::vector<const ClassSlot*> mine;
    // Compares each pair of the current student's classes once, asking in both directions so the
    // result does not rely on ClassesClash being symmetric. Three classes give the pairs 0-1, 0-2
    // and 1-2. It reads student and mine by reference, so it must run before they are changed for
    // the next student.
    const auto checkStudent = [&]() -> QString {
        for (size_t i = 0; i < mine.size(); ++i)
            for (size_t j = i + 1; j < mine.size(); ++j)
                if (ClassesClash(*mine[i], *mine[j]) || ClassesClash(*mine[j], *mine[i]))
                    return QStringLiteral("%1 has %2 and %3 at the same time").arg(student, mine[i]->key, mine[j]->key);
        return {};
    };
    for (bool ok = q.first(); ok; ok = q.next()) {
        const QString s = q.text(QStringLiteral("StudentID"));
        if (s != student) {
            // A new ID means the previous student's list is complete. On the first row the list is
            // still empty and the check passes.
            if (const QString bad = checkStudent(); !bad.isEmpty()) return bad;
            student = s;
            mine.clear();
        }
        if (const ClassSlot* c = byKey.value(q.text(QStringLiteral("Class")))) mine.push_back(c);
    }
    // No row follows the last student, so that list is checked here.
    if (const QString bad = checkStudent(); !bad.isEmpty()) return bad;
    // The join gives one row per enrollment, so COUNT(*) is the number of students in the class.
    // With a capacity of 20, 20 rows pass and 21 are counted as over.
    const int over = dm.DB
                         .scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM (SELECT c.Class FROM Classes c JOIN StudentClasses sc ON "
                             "sc.Class = c.Class GROUP BY c.Class, c.Capacity HAVING COUNT(*) > c.Capacity)"))
                         .toInt();
    return over == 0 ? QString() : QStringLiteral("%1 classes over their capacity").arg(over);
}

void BM_BulkSchedule(benchmark::State& state) {
    const QString school = DemoSchoolFolder(DemoSize(state.range(0)));
    const BulkWishFile file = ReadBulkWishFile(school + QStringLiteral("/Reports/wishes.csv"));
    if (!file.error.isEmpty()) {
        state.SkipWithError(qPrintable(file.error));
        return;
    }
    int wished = 0;
    for (const BulkWishLine& l : file.lines)
        wished += int(l.wish.size());
    QTemporaryDir dir;
    // Numbers the copies. Each iteration takes two, one for the bulk run and one for the bare
    // inserts: 0 and 1, then 2 and 3.
    int n = 0;
    double runSeconds = 0, baselineSeconds = 0;
    BulkRun last;
    for (auto _ : state) {
        const QString folder = FreshCopy(dir, school, n++);
        {
            // The data module lives in its own block, so it is gone before the bare inserts run
            // and the folders are removed.
            TDM dm;
            dm.connectTo(folder);
            NullProgress progress;
            QElapsedTimer t;
            t.start();
            last = RunBulkSchedule(dm, file.lines, progress);
            const double seconds = double(t.nsecsElapsed()) / 1e9;
            // With manual timing only this value counts as the iteration's time. Copying,
            // connecting, checking and the baseline stay out of it.
            state.SetIterationTime(seconds);
            runSeconds += seconds;
            if (last.status != BulkRun::Done) {
                state.SkipWithError("the bulk run did not finish");
                return;
            }
            if (const QString bad = CheckSchool(dm); !bad.isEmpty()) {
                state.SkipWithError(qPrintable(bad));
                return;
            }
        }
        // The same rows, bare, into another fresh copy.
        std::vector<Row> rows;
        // The baseline inserts exactly what the run reports as enrolled, one row per class.
        // Converting to UTF-8 here keeps that work out of the baseline's time.
        for (const BulkStudentResult& r : last.results)
            if (r.kind == BulkStudentResult::Enrolled)
                for (const QString& c : r.classes)
                    rows.push_back({r.student.toUtf8(), c.toUtf8()});
        baselineSeconds += BareInserts(FreshCopy(dir, school, n++), rows);
        // The counter has already moved past both copies: after the first iteration it is 2, so
        // run0 and run1 are removed.
        QDir(dir.filePath(QStringLiteral("run%1").arg(n - 2))).removeRecursively();
        QDir(dir.filePath(QStringLiteral("run%1").arg(n - 1))).removeRecursively();
    }
    const double iterations = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    const double perRun = runSeconds / iterations, baseline = baselineSeconds / iterations;
    // Counted from the last run only, like the other result counters below, while the times are
    // averages over the iterations.
    int rows = 0;
    for (const BulkStudentResult& r : last.results)
        if (r.kind == BulkStudentResult::Enrolled) rows += int(r.classes.size());
    state.counters["ms"] = perRun * 1e3;
    state.counters["baseline_ms"] = baseline * 1e3;
    state.counters["ratio"] = baseline > 0 ? perRun / baseline : 0;
    state.counters["students"] = double(file.lines.size());
    state.counters["wished"] = double(wished);
    state.counters["enrolled"] = double(last.count(BulkStudentResult::Enrolled));
    state.counters["no_schedule"] = double(last.count(BulkStudentResult::NoSchedule));
    state.counters["rows"] = double(rows);
    state.SetLabel(QStringLiteral("%1, vs the same rows inserted bare in one transaction, checked: no clash, "
                                  "no class over capacity")
                       .arg(SizeLabel(state))
                       .toStdString());
}

BENCHMARK(BM_BulkSchedule)->Arg(int(DemoSize::Large))->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the SQL drivers need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
