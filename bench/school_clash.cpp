// The clash tests on the large demo school: in memory (against the cheapest of the predicates,
// TimesOverlap, over the same pairs) and by class key over the stored classes (against the
// in-memory form of the same calls, so the ratio is the price of reading the rows).
#include "demoschool.h"

#include <QCoreApplication>

#include "core/datastore/datamodule.h"
#include "core/demo/demorandom.h"
#include "core/scheduling/classclash.h"

#include <memory>

using namespace qv;
using namespace qvbench;

namespace {

// The data shared by the four benchmarks, loaded once so that none of the loading is measured.
// pairs, students and studentClasses run in parallel: entry i of each belongs to test i, so they
// must keep the same length and order.
struct Fixture {
    TDM dm;
    std::vector<ClassSlot> classes;
    std::vector<std::pair<int, int>> pairs;             // indices into classes
    std::vector<QString> students;                      // one per pair
    std::vector<std::vector<ClassSlot>> studentClasses; // of students[i]

    Fixture() {
        // The size is fixed here and the benchmark functions do not read their argument, so
        // registering another size would not change the school being tested.
        dm.connectTo(DemoSchoolFolder(DemoSize::Large));
        classes = LoadAllClassSlots(dm);
        // DISTINCT lists a student once however many classes they have, and the ordering gives the
        // seeded picks below a stable list to index.
        const QVariantList ids =
            dm.DB.column(QStringLiteral("SELECT DISTINCT StudentID FROM StudentClasses ORDER BY 1"));
        DemoRandom rng(42);
        for (int i = 0; i < 1000; ++i) {
            // The two picks are independent, so a pair may hold the same class twice.
            pairs.emplace_back(rng.bounded(int(classes.size())), rng.bounded(int(classes.size())));
            students.push_back(ids[rng.bounded(int(ids.size()))].toString());
        }
        // A student drawn twice is loaded twice, which keeps the lists aligned with students.
        for (const QString& s : students)
            studentClasses.push_back(LoadStudentClassSlots(dm, s));
    }
    // Made on first use; released before the application object goes.
    static std::unique_ptr<Fixture>& instance() {
        // Empty until get() fills it. It is returned by reference so that main can release the
        // fixture through the same pointer.
        static std::unique_ptr<Fixture> f;
        return f;
    }
    static Fixture& get() {
        // Builds the fixture only if there is none, so the first benchmark to run pays for it
        // before its timing starts.
        if (!instance()) instance() = std::make_unique<Fixture>();
        return *instance();
    }
};

// Times a batch of calls, not a single one. The index wraps around, so with 1,000 pairs call 2,500
// uses pair 500, and any number of calls can be asked for.
double TimesOverlapBaseline(const Fixture& f, size_t calls) {
    return SecondsPerCall([&] {
        for (size_t i = 0; i < calls; ++i) {
            const auto& [a, b] = f.pairs[i % f.pairs.size()];
            benchmark::DoNotOptimize(TimesOverlap(f.classes[size_t(a)], f.classes[size_t(b)]));
        }
    });
}

void BM_ClassesClash_InMemory(benchmark::State& state) {
    Fixture& f = Fixture::get();
    // The baseline makes one call per pair, the same number as one iteration of the loop below, so
    // the two times compare directly.
    const double baseline = TimesOverlapBaseline(f, f.pairs.size());
    RatioTimer timer;
    for (auto _ : state)
        for (const auto& [a, b] : f.pairs)
            benchmark::DoNotOptimize(ClassesClash(f.classes[size_t(a)], f.classes[size_t(b)]));
    state.SetItemsProcessed(state.iterations() * int64_t(f.pairs.size()));
    timer.report(state, baseline, QStringLiteral("TimesOverlap"));
}

void BM_StudentHasClash_InMemory(benchmark::State& state) {
    Fixture& f = Fixture::get();
    // One comparison for each class on each student's list: lists of 3 and 5 classes add up to 8
    // calls in the baseline.
    size_t comparisons = 0;
    for (const auto& list : f.studentClasses)
        comparisons += list.size();
    const double baseline = TimesOverlapBaseline(f, comparisons);
    RatioTimer timer;
    // Student i is tested against the first class of pair i; the second class is not used here.
    for (auto _ : state)
        for (size_t i = 0; i < f.pairs.size(); ++i)
            benchmark::DoNotOptimize(
                StudentHasClash(f.studentClasses[i], f.classes[size_t(f.pairs[i].first)]));
    state.SetItemsProcessed(state.iterations() * int64_t(f.pairs.size()));
    timer.report(state, baseline, QStringLiteral("TimesOverlap over the same comparisons"));
}

// Only the keys of the two classes are passed, together with the data module. The baseline runs
// the same pairs through the overload that takes the loaded slots.
void BM_ClassesClash_ByKey(benchmark::State& state) {
    Fixture& f = Fixture::get();
    const double baseline = SecondsPerCall([&] {
        for (const auto& [a, b] : f.pairs)
            benchmark::DoNotOptimize(ClassesClash(f.classes[size_t(a)], f.classes[size_t(b)]));
    });
    RatioTimer timer;
    for (auto _ : state)
        for (const auto& [a, b] : f.pairs)
            benchmark::DoNotOptimize(ClassesClash(f.dm, f.classes[size_t(a)].key, f.classes[size_t(b)].key));
    state.SetItemsProcessed(state.iterations() * int64_t(f.pairs.size()));
    timer.report(state, baseline, QStringLiteral("the in-memory test"));
}

// Both sides test the same student against the same class. The baseline uses the list loaded by
// the fixture, while the measured call gets only the student's ID and the class key.
void BM_StudentHasClash_ByKey(benchmark::State& state) {
    Fixture& f = Fixture::get();
    const double baseline = SecondsPerCall([&] {
        for (size_t i = 0; i < f.pairs.size(); ++i)
            benchmark::DoNotOptimize(
                StudentHasClash(f.studentClasses[i], f.classes[size_t(f.pairs[i].first)]));
    });
    RatioTimer timer;
    for (auto _ : state)
        for (size_t i = 0; i < f.pairs.size(); ++i)
            benchmark::DoNotOptimize(
                StudentHasClash(f.dm, f.students[i], f.classes[size_t(f.pairs[i].first)].key));
    state.SetItemsProcessed(state.iterations() * int64_t(f.pairs.size()));
    timer.report(state, baseline, QStringLiteral("the in-memory test"));
}

// Each iteration tests 1,000 pairs (or students) of the large school.
BENCHMARK(BM_ClassesClash_InMemory)->Arg(int(DemoSize::Large))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StudentHasClash_InMemory)->Arg(int(DemoSize::Large))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassesClash_ByKey)->Arg(int(DemoSize::Large))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudentHasClash_ByKey)->Arg(int(DemoSize::Large))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the SQL drivers need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // A function-level static would otherwise be destroyed after main returns, when the
    // application object no longer exists. If no benchmark built the fixture, this does nothing.
    Fixture::instance().reset();
    return 0;
}
