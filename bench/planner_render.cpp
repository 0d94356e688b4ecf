// How long the timetable takes to lay out and paint a large school's week.
#include "core/scheduling/plannerrenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace qv;

namespace {

// Makes a five-day week with half-hour marks from 8:00 to 23:00 and spreads the blocks over it at
// random.
PlannerModel bigWeek(int blocks) {
    PlannerModel m;
    m.setDays({{"Mo", false}, {"Tu", false}, {"We", true}, {"Th", false}, {"Fr", false}});
    QList<QTime> times;
    for (int i = 0; i <= 30; ++i)
        times << QTime(8, 0).addSecs(i * 1800);
    m.setRowTimes(times);
    // A fixed seed gives the same week in every run, so timings can be compared.
    QRandomGenerator rng(7);
    for (int i = 0; i < blocks; ++i) {
        PlannerItem it;
        it.day = int(rng.bounded(5));
        // The latest start is 27 half hours after 8:00, which is 21:30. With the longest length of
        // three half hours it ends at 23:00, just on the last row mark.
        it.begin = QTime(8, 0).addSecs(int(rng.bounded(28)) * 1800);
        it.end = it.begin.addSecs(int(1 + rng.bounded(3)) * 1800);
        it.key = QString::number(i);
        it.text = QStringLiteral("Class %1\nRm: %2\nNotes: something to read").arg(i).arg(i % 90);
        // The mask sets the alpha byte, so the random colour is opaque.
        it.color = QColor::fromRgb(rng.generate() | 0xff000000u);
        it.bold = i % 7 == 0;
        it.image = i % 11 == 0;
        m.addItem(it);
    }
    return m;
}

void BM_PlannerLayout(benchmark::State& state) {
    const PlannerModel m = bigWeek(int(state.range(0)));
    for (auto _ : state) {
        PlannerLayout l(m, QRectF(0, 0, 1280, 900), 60, 24);
        // Using one rectangle keeps the compiler from dropping the layout as unused work.
        benchmark::DoNotOptimize(l.itemRect(0));
    }
    // Counts blocks, not passes, so the rate reads as blocks per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every text wrapped anew, as after a rebuild of the timetable.
void BM_PlannerPaintFresh(benchmark::State& state) {
    const PlannerModel m = bigWeek(int(state.range(0)));
    QImage img(1280, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        PlannerRenderer r;
        QPainter p(&img);
        r.paintAll(p, m, QRectF(0, 0, 1280, 900));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Repaints with the wrapped texts kept, as when the timetable scrolls.
void BM_PlannerRepaint(benchmark::State& state) {
    const PlannerModel m = bigWeek(int(state.range(0)));
    QImage img(1280, 900, QImage::Format_ARGB32_Premultiplied);
    // Renderer and layout are made once outside the loop, so the loop times painting alone.
    PlannerRenderer r;
    const PlannerLayout l = r.layout(m, QRectF(0, 0, 1280, 900), &img);
    for (auto _ : state) {
        QPainter p(&img);
        r.paint(p, m, l);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 2000 blocks of two half hours on average fill 4000 of the cells in a grid of 5 times 30, so
// about 27 blocks overlap at any time.
BENCHMARK(BM_PlannerLayout)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlannerPaintFresh)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlannerRepaint)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which loads the platform plugin; no display is
    // needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
