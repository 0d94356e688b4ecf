// The automatic schedulers on the large demo school: the requirements search over the school's
// Requirements table, and the room choice for the classes of its first term. Both are measured
// against the in-memory clash test over as many comparisons as the search made.
#include "demoschool.h"

#include <QCoreApplication>

#include "core/common/progress.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/query.h"
#include "core/demo/demorandom.h"
#include "core/scheduling/autoassign.h"
#include "core/scheduling/classclash.h"
#include "core/scheduling/requirements.h"

#include <QHash>
#include <algorithm>
#include <memory>

using namespace qv;
using namespace qvbench;

namespace {

// The school's data, loaded once and shared by both benchmarks. They copy or only read it, so the
// order in which they run does not change their input.
struct Fixture {
    TDM dm;
    WorkList base;                  // the school's requirements
    WorkList half;                  // every second class of them: a load the rooms can take
    std::vector<ClassSlot> classes; // the first term's
    std::vector<CandidateLine> roomLines;

    Fixture() {
        dm.connectTo(DemoSchoolFolder(DemoSize::Large));
        base = BuildWorkList(dm, nullptr);
        // Copies everything and then replaces the entries alone, so rooms and other data stay the
        // same. Of five entries, numbers 0, 2 and 4 remain.
        half = base;
        half.entries.clear();
        for (size_t i = 0; i < base.entries.size(); i += 2)
            half.entries.push_back(base.entries[i]);
        const QString term = dm.DB.scalar(QStringLiteral("SELECT MIN(Term) FROM Classes")).toString();
        QHash<QString, QString> roomType;
        for (const RoomRow& r : base.rooms)
            roomType.insert(r.id, r.type);
        TQuery q(dm.DB);
        q.setSql(QStringLiteral("SELECT %1, Capacity FROM Classes WHERE Term = ? ORDER BY Class")
                     .arg(ClassSlotColumns()));
        q.addBindValue(term);
        q.open();
        // Runs parallel to classes: the same index means the same class in both.
        std::vector<int> capacity;
        for (bool ok = q.first(); ok; ok = q.next()) {
            classes.push_back(ClassSlotFromQuery(q));
            capacity.push_back(int(q.intValue(QStringLiteral("Capacity"))));
        }
        // Rooms by type and size, largest first, as the room command orders them.
        std::vector<RoomRow> rooms = base.rooms;
        // Sorts by type and then by capacity, both descending; the stable sort leaves equal rooms
        // in their earlier order. (A, 30), (B, 20), (B, 40) becomes (B, 40), (B, 20), (A, 30).
        std::stable_sort(rooms.begin(), rooms.end(), [](const RoomRow& a, const RoomRow& b) {
            return a.type != b.type ? a.type > b.type : a.capacity > b.capacity;
        });
        for (int i = 0; i < int(classes.size()); ++i) {
            CandidateLine line{i, {}};
            // A class without a room, or with one not in the list, gets an empty type here and may
            // then take a room of any type that is large enough.
            const QString type = roomType.value(classes[size_t(i)].room);
            for (const RoomRow& r : rooms)
                if (r.capacity >= capacity[size_t(i)] && (type.isEmpty() || r.type == type))
                    line.candidates << r.id;
            // The room command gives a class without a room of its size no line.
            if (!line.candidates.isEmpty()) roomLines.push_back(line);
        }
    }
    // Returns the pointer itself by reference so that main can destroy the fixture at a chosen
    // moment and not at static destruction.
    static std::unique_ptr<Fixture>& instance() {
        static std::unique_ptr<Fixture> f;
        return f;
    }
    // Loads the school on the first call; later calls return the same object.
    static Fixture& get() {
        if (!instance()) instance() = std::make_unique<Fixture>();
        return *instance();
    }
};

// ClassesClash over `calls` pairs of the term's classes.
double ClashBaseline(const Fixture& f, qint64 calls) {
    // The pairs are drawn before the timing starts, from a fixed seed, so the measured part holds
    // no random numbers and repeats exactly. At least one class is needed to draw from.
    DemoRandom rng(7);
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < 1000; ++i)
        pairs.emplace_back(rng.bounded(int(f.classes.size())), rng.bounded(int(f.classes.size())));
    return SecondsPerCall([&] {
        for (qint64 i = 0; i < calls; ++i) {
            // Goes round the 1000 pairs for as many calls as asked: call 1000 uses pair 0 again.
            const auto& [a, b] = pairs[size_t(i % 1000)];
            benchmark::DoNotOptimize(ClassesClash(f.classes[size_t(a)], f.classes[size_t(b)]));
        }
    });
}

void BM_RequirementsSearch(benchmark::State& state) {
    Fixture& f = Fixture::get();
    const WorkList& work = state.range(1) ? f.half : f.base;
    NullProgress progress;
    SearchLimits limits;
    // Caps the search so that a load that does not fit still comes to an end; the label then says
    // "not placed".
    limits.maxPasses = 20'000'000;
    PlacementResult last;
    RatioTimer timer;
    for (auto _ : state) {
        // Each pass starts from a fresh copy, so no placement carries over to the next and the
        // shared list stays unchanged. The copying is part of the measured time.
        WorkList list = work;
        last = PlaceWorkList(list, progress, limits);
    }
    // Can only run after the loop, because the number of clash tests to imitate comes from the
    // search itself.
    const double baseline = ClashBaseline(f, last.timeTests);
    timer.report(state, baseline, QStringLiteral("ClassesClash x time tests"),
                 QStringLiteral("%1 entries, %2")
                     .arg(work.entries.size())
                     .arg(last.outcome == SearchOutcome::Placed ? QStringLiteral("all placed")
                                                                : QStringLiteral("not placed")));
    state.counters["entries"] = double(work.entries.size());
    state.counters["passes"] = double(last.passes);
    state.counters["time_tests"] = double(last.timeTests);
    // The library divides this total by the measured time: 1,000,000 passes in each of 5
    // iterations over 2 s give 2.5 million per second.
    state.counters["nodes_per_s"] =
        benchmark::Counter(double(last.passes) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RoomChoice(benchmark::State& state) {
    Fixture& f = Fixture::get();
    NullProgress progress;
    qint64 comparisons = 0;
    ChooseResult last;
    RatioTimer timer;
    for (auto _ : state) {
        // Starts again in each pass, so the count covers one search and not the sum of them.
        comparisons = 0;
        last = ChooseCandidates(
            f.roomLines,
            [&](int v, int n) {
                ++comparisons;
                return ClassesClash(f.classes[size_t(f.roomLines[size_t(v)].cls)],
                                    f.classes[size_t(f.roomLines[size_t(n)].cls)]);
            },
            progress, 20'000'000);
    }
    // Uses the count of the last pass, so the baseline makes as many clash tests as one search
    // did.
    const double baseline = ClashBaseline(f, comparisons);
    timer.report(state, baseline, QStringLiteral("ClassesClash x comparisons"),
                 QStringLiteral("%1 classes, %2")
                     .arg(f.roomLines.size())
                     .arg(last.found ? QStringLiteral("all given rooms") : QStringLiteral("failed")));
    state.counters["steps"] = double(last.steps);
    state.counters["comparisons"] = double(comparisons);
    state.counters["nodes_per_s"] =
        benchmark::Counter(double(last.steps) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Second argument 0: the school's requirements; 1: every second class of them.
BENCHMARK(BM_RequirementsSearch)
    ->Args({int(DemoSize::Large), 0})
    ->Args({int(DemoSize::Large), 1})
    ->Unit(benchmark::kMillisecond);
// The argument shows up in the benchmark's name; the fixture itself loads the large school.
BENCHMARK(BM_RoomChoice)->Arg(int(DemoSize::Large))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the SQL drivers need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Closes the fixture's data module while the application object still exists; left to static
    // destruction it would go after app.
    Fixture::instance().reset();
    return 0;
}
