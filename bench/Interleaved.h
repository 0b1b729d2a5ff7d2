#pragma once
// Two sides of a comparison timed in alternating rounds, one of each per benchmark iteration, so that whatever
// the machine does meanwhile falls on both alike. The counters give each side's minimum and median, in
// milliseconds, and their ratios: the measured side over the yardstick. The CPU time the process spent on each
// side (all its threads; a child process's not) is counted too: on a busy machine it holds where wall time does
// not.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <vector>

namespace Interleaved {

inline double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double minimumOf(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Fills the state's counters from the two sides' times (ms); `measured` over `yardstick`.
inline void report(benchmark::State& state, const std::vector<double>& measured, const std::vector<double>& yardstick)
{
    const double measuredMin = minimumOf(measured), measuredMedian = medianOf(measured);
    const double baseMin = minimumOf(yardstick), baseMedian = medianOf(yardstick);
    state.counters["app_min_ms"] = measuredMin;
    state.counters["app_median_ms"] = measuredMedian;
    state.counters["base_min_ms"] = baseMin;
    state.counters["base_median_ms"] = baseMedian;
    state.counters["ratio_min"] = baseMin > 0 ? measuredMin / baseMin : 0;
    state.counters["ratio_median"] = baseMedian > 0 ? measuredMedian / baseMedian : 0;
}

inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Times {
    double wallMs = 0;
    double cpuMs = 0;
};

template <typename F>
Times measure(F&& work)
{
    const double cpu = processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            processCpuMs() - cpu};
}

// Runs the yardstick, then the measured side, once per iteration. A side returns false when it failed, which
// stops the benchmark with an error.
template <typename Measured, typename Yardstick>
void run(benchmark::State& state, Measured&& measured, Yardstick&& yardstick)
{
    std::vector<double> a, b, aCpu, bCpu;
    for (auto _ : state) {
        bool ok = true;
        const Times base = measure([&] { ok = yardstick(); });
        const Times app = ok ? measure([&] { ok = measured(); }) : Times{};
        if (!ok) {
            state.SkipWithError("a side failed");
            return;
        }
        b.push_back(base.wallMs);
        bCpu.push_back(base.cpuMs);
        a.push_back(app.wallMs);
        aCpu.push_back(app.cpuMs);
        state.SetIterationTime(app.wallMs / 1000.0);
    }
    report(state, a, b);
    state.counters["app_cpu_median_ms"] = medianOf(aCpu);
    state.counters["base_cpu_median_ms"] = medianOf(bCpu);
}
}
