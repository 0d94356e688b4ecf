/*
 * Finds or generates the demo school a benchmark reads, and reports timings beside a baseline.
 * DemoSchoolFolder returns a folder that already holds data files and otherwise generates it under
 * a temporary name. RatioTimer::report takes its baseline in seconds per call, the unit
 * SecondsPerCall returns.
 */
#include "demoschool.h"

#include "core/datastore/datafolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#ifndef QUORVIN_BENCH_SCHOOLS
#define QUORVIN_BENCH_SCHOOLS "bench-schools"
#endif

namespace qvbench {

QString DemoSchoolFolder(qv::DemoSize size) {
    const QString root = QStringLiteral(QUORVIN_BENCH_SCHOOLS);
    // Size, seed and version are all in the name, as in large-seed1-v3, so raising kSchoolVersion
    // makes the lookup miss older copies.
    const QString name = QStringLiteral("%1-seed1-v%2").arg(qv::DemoSizeName(size)).arg(kSchoolVersion);
    const QString folder = QDir(root).filePath(name);
    if (qv::HasDataFiles(folder)) return folder;
    // Made beside its final place and renamed, so that an interrupted run leaves no half school.
    const QString making = folder + QStringLiteral(".making");
    QDir(making).removeRecursively();
    // A folder without data files can still occupy the final name, and the rename below does not
    // replace an existing one.
    QDir(folder).removeRecursively();
    QTextStream err(stderr);
    err << "Making the " << qv::DemoSizeName(size) << " demo school in " << QDir::toNativeSeparators(folder)
        << " (once)...\n";
    err.flush();
    QElapsedTimer t;
    t.start();
    // The seed 1 is also written into the folder name, so both must change together.
    qv::GenerateDemoSchool(making, size, 1);
    if (!QDir().rename(making, folder)) qFatal("cannot rename %s", qPrintable(making));
    err << "  made in " << QString::number(t.elapsed() / 1000.0, 'f', 1) << " s\n";
    return folder;
}

QString SizeLabel(const benchmark::State& state) {
    return qv::DemoSizeName(qv::DemoSize(state.range(0)));
}

double SecondsPerCall(const std::function<void()>& f, double minSeconds) {
    f(); // warm caches as the measured loop does
    QElapsedTimer t;
    t.start();
    qint64 n = 0;
    // Three calls are the minimum even for a slow f: at 0.5 s each, the default 0.2 s has passed
    // after the first, yet the loop runs for about 1.5 s.
    while (n < 3 || t.nsecsElapsed() < qint64(minSeconds * 1e9)) {
        f();
        ++n;
    }
    return double(t.nsecsElapsed()) / 1e9 / double(n);
}

void RatioTimer::report(benchmark::State& state, double baselineSeconds, const QString& baselineName,
                        const QString& detail) const {
    // Time counts from construction, so setup placed between the constructor and this call is
    // included.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    const double perIteration = seconds / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["ms"] = perIteration * 1e3;
    state.counters["baseline_ms"] = baselineSeconds * 1e3;
    // With 0.006 s per iteration and a baseline of 0.002 s the ratio is 3; a zero baseline reports
    // 0 instead of dividing by it.
    state.counters["ratio"] = baselineSeconds > 0 ? perIteration / baselineSeconds : 0;
    QString label = SizeLabel(state) + QStringLiteral(", vs ") + baselineName;
    if (!detail.isEmpty()) label += QStringLiteral(", ") + detail;
    state.SetLabel(label.toStdString());
}

} // namespace qvbench
