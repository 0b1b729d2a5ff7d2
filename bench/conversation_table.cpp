// The conversation table of edition GZ over histories of 10,000, 100,000 and 300,000 pairs, each measured up to the
// frame its rows are painted in on the mapped window (one frame: 16 ms):
// - the first showing: the history opened, its bubbles counted, the window shown and its first frame painted;
// - a jump to the middle: a middle click on the scroll bar's trough, the table shown and idle before;
// - a drag to the middle: the handle, held, moved to the middle of the trough.
// The empty history's first showing is the yardstick of what any window's first frame costs here.
#include "HistoryFixture.h"
#include "Interleaved.h"
#include "ShownTable.h"
#include "model/KLNodeManager.h"
#include "model/NodeContext.h"
#include "platform/ObjectStore.h"
#include "support/TestEnvironment.h"

#include <QScrollBar>
#include <QTest>
#include <benchmark/benchmark.h>
#include <functional>
#include <optional>
#include <vector>

namespace {

void makeStore(int pairs)
{
    KLNodeManager::resetForTesting();
    writeSampleHistory(pairs);
}

// The wall times' minimum and median (ms), and the median of the process's CPU time, which a busy machine disturbs
// less.
void report(benchmark::State& state, const std::vector<Interleaved::Times>& times)
{
    std::vector<double> wall, cpu;
    for (const Interleaved::Times& t : times) {
        wall.push_back(t.wallMs);
        cpu.push_back(t.cpuMs);
    }
    state.counters["min_ms"] = Interleaved::minimumOf(wall);
    state.counters["median_ms"] = Interleaved::medianOf(wall);
    state.counters["cpu_median_ms"] = Interleaved::medianOf(cpu);
    state.counters["pairs"] = static_cast<double>(state.range(0));
}

void BM_ConversationTable_FirstShow(benchmark::State& state)
{
    useEdition("GZ");
    makeStore(static_cast<int>(state.range(0)));
    std::vector<Interleaved::Times> times;
    for (auto _ : state) {
        KLNodeManager::resetForTesting();
        std::optional<ShownTable> shown;
        times.push_back(Interleaved::measure([&] { shown.emplace(); }));
        state.SetIterationTime(times.back().wallMs / 1000.0);
        if (!shown->shown || shown->model->rowCount() != 2 * state.range(0)) {
            state.SkipWithError("the table was not shown with its rows");
            return;
        }
    }
    report(state, times);
}

// The table freshly shown over the history, then left to the event loop a moment as a user would, so that what it
// does when idle is done; the move of the handle is timed up to the next painted frame. Its rows must then stand in
// the middle of the history.
void timeMoveToTheMiddle(benchmark::State& state, const std::function<void(QScrollBar*)>& before,
                         const std::function<void(QScrollBar*)>& move, const std::function<void(QScrollBar*)>& after)
{
    useEdition("GZ");
    makeStore(static_cast<int>(state.range(0)));
    std::vector<Interleaved::Times> times;
    for (auto _ : state) {
        KLNodeManager::resetForTesting();
        ShownTable shown;
        const ObjectStore* store = KLNodeManager::sharedInstance()->managedObjectContext()->store();
        for (quint64 read = ~quint64(0); read != store->rowsRead();) {
            read = store->rowsRead();
            QTest::qWait(20);
        }
        QScrollBar* bar = shown.table->verticalScrollBar();
        before(bar);
        const int frame = shown.frames.count();
        times.push_back(Interleaved::measure([&] {
            move(bar);
            shown.waitForFrameAfter(frame);
        }));
        after(bar);
        state.SetIterationTime(times.back().wallMs / 1000.0);
        const int top = shown.table->indexAt(QPoint(10, 0)).row();
        const int rows = shown.model->rowCount();
        if (!shown.shown || shown.frames.count() <= frame || top < rows * 2 / 5 || top > rows * 3 / 5) {
            state.SkipWithError("the middle of the history was not painted");
            return;
        }
    }
    report(state, times);
}

void BM_ConversationTable_JumpToMiddle(benchmark::State& state)
{
    timeMoveToTheMiddle(
        state, [](QScrollBar*) {},
        [](QScrollBar* bar) { QTest::mouseClick(bar, Qt::MiddleButton, {}, bar->rect().center()); },
        [](QScrollBar*) {});
}

// As the scroll bar drags: the handle held, then its position set, then let go (untimed).
void BM_ConversationTable_DragToMiddle(benchmark::State& state)
{
    timeMoveToTheMiddle(
        state, [](QScrollBar* bar) { bar->setSliderDown(true); },
        [](QScrollBar* bar) { bar->setSliderPosition(bar->maximum() / 2); },
        [](QScrollBar* bar) { bar->setSliderDown(false); });
}

void histories(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ConversationTable_FirstShow)->Arg(0)->Apply(histories);
BENCHMARK(BM_ConversationTable_JumpToMiddle)->Apply(histories);
BENCHMARK(BM_ConversationTable_DragToMiddle)->Apply(histories);
}

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
