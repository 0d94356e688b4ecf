// Importing a file of 50,000 students (read, split, converted, every row through the Students
// component and its rules, one transaction) against the same rows inserted with one prepared
// statement in one transaction on the same connection.
#include "demoschool.h"

#include "core/common/csvfile.h"
#include "core/datamanager/csvimport.h"
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>

using namespace qv;
using namespace qvbench;

namespace {

constexpr int kRows = 50000;

// Builds a row from its number alone, so the file and the baseline hold the same data. Row 13 is
// S000013, grade 2, group G13, phone 555-0013, born 2003-02-14, priority 3. Days stop at 28, which
// keeps the date valid in every month.
QVariantList studentRow(int i) {
    return {QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("Student, number %1").arg(i),
            qlonglong(i % 12 + 1),
            QStringLiteral("G%1").arg(i % 40),
            QStringLiteral("555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
            QStringLiteral("Springfield"),
            QDate(2000 + i % 10, i % 12 + 1, i % 28 + 1),
            qlonglong(i % 5)};
}

// Writes the rows with semicolons, quoted names and day-first dates, so the importer has to handle
// quotes and convert dates; row 13 carries 14.02.2003.
QByteArray studentFile() {
    QByteArray out = "StudentID;Name;Grade;Group;Phone;City;BirthDate;Priority\r\n";
    for (int i = 0; i < kRows; ++i) {
        const QVariantList r = studentRow(i);
        out +=
            r[0].toString().toUtf8() + ";\"" + r[1].toString().toUtf8() + "\";" + r[2].toByteArray() + ';' +
            r[3].toString().toUtf8() + ';' + r[4].toString().toUtf8() + ';' + r[5].toString().toUtf8() + ';' +
            r[6].toDate().toString(QStringLiteral("dd.MM.yyyy")).toUtf8() + ';' + r[7].toByteArray() + "\r\n";
    }
    return out;
}

void BM_CsvImportStudents(benchmark::State& state) {
    QTemporaryDir dir;
    // File names are appended directly to this path, hence the slash at its end.
    const QString folder = dir.path() + QLatin1Char('/');
    CreateBlankDataFolder(folder);
    const QString file = folder + QStringLiteral("students.csv");
    {
        // The inner block closes the file, so its whole content is written before the import reads
        // it.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(studentFile());
    }
    TDM dm;
    dm.connectTo(folder);
    // The baseline rows are made ahead, with the date already as ISO text, so that its timing
    // covers the database work and no conversion.
    QList<QVariantList> rows;
    for (int i = 0; i < kRows; ++i) {
        QVariantList r = studentRow(i);
        r[6] = r[6].toDate().toString(QStringLiteral("yyyy-MM-dd"));
        rows << r;
    }
    // Clears the table after each pass, since the next one brings the same StudentIDs again. Both
    // measurements include this deletion, which keeps them comparable.
    const auto empty = [&] { dm.DB.exec(QStringLiteral("DELETE FROM Students")); };
    const double baseline = SecondsPerCall(
        [&] {
            {
                // The block ends the guard's life after the commit and before the table is
                // emptied, so the deletion is not part of this transaction.
                TransactionGuard tx(dm.DB);
                QSqlQuery& q = dm.DB.prepared(QStringLiteral(
                    "INSERT INTO Students (StudentID, Name, Grade, \"Group\", Phone, City, BirthDate, "
                    "Priority) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
                for (const QVariantList& r : rows)
                    dm.DB.run(q, r);
                tx.commit();
            }
            empty();
        },
        1.0);
    ImportOptions options;
    // Must match the day-first dates that studentFile writes.
    options.formats.dateOrder = QStringLiteral("DMY");
    // Taken after the baseline, so neither the setup nor the comparison run counts.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const TextFile text = ReadTextFile(file);
        const ImportResult r =
            ImportIntoTable(dm, QStringLiteral("Students"),
                            ImportSourceFromRecords(SplitCsvRecords(text.text, u';'), true), options);
        // A pass that loses rows would look faster than it is, so it is marked as an error with
        // the first problem as its text.
        if (r.imported != kRows)
            state.SkipWithError(r.problems.isEmpty() ? "rows missing"
                                                     : qPrintable(r.problems.first().text()));
        empty();
    }
    // Timed by hand (as RatioTimer does) so that the ratio can be a counter; no demo school here.
    const double perIteration =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    state.counters["ms"] = perIteration * 1e3;
    state.counters["baseline_ms"] = baseline * 1e3;
    // Import time over insert time: 1.5 s against 0.5 s gives 3.
    state.counters["ratio"] = perIteration / baseline;
    state.SetLabel(QStringLiteral("%1 students, vs prepared inserts of the same rows in one transaction")
                       .arg(kRows)
                       .toStdString());
}

// The count is fixed because the library would otherwise choose its own number of passes.
BENCHMARK(BM_CsvImportStudents)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the SQL drivers need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
