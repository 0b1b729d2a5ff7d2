// Start-up to the first painted frame and peak memory: the app (--quit-after-first-frame) with an empty history and
// with 10,000 and 100,000 pairs, each run next to a bare Qt Widgets window built beside it (bare_window), the two
// started alternately so neither gets a warmer machine. Each child prints the monotonic clock at its first frame;
// the time counts from just before the child is started. Run under a display (tools/bench uses Xvfb) or with
// QT_QPA_PLATFORM=offscreen.
#include "platform/ObjectStore.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
struct Run {
    double firstFrameMs = -1;
    double peakMiB = 0;
};

// Starts `program` with `args`, reads its first-frame line and waits for it to end.
Run runOnce(const char* program, std::vector<std::string> args)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    Run run;
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long ns = 0;
    long kib = 0;
    const auto at = text.find("first-frame-ns ");
    if (at != std::string::npos && WIFEXITED(status) && WEXITSTATUS(status) == 0
        && std::sscanf(text.c_str() + at, "first-frame-ns %lld peak-kib %ld", &ns, &kib) == 2) {
        run.firstFrameMs =
            (ns - std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count()) / 1e6;
        // The child's own count: the kernel's maxrss of a spawned child starts from this process's size.
        run.peakMiB = static_cast<double>(kib) / 1024.0;
    }
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void makeHistory(int pairs)
{
    QFile::remove(ObjectStore::defaultPath());
    ObjectStore store(ObjectStore::defaultPath());
    QString error;
    store.open(&error);
    std::vector<NodeRecord> records(static_cast<size_t>(pairs));
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 0; i < pairs; ++i) {
        NodeRecord& r = records[static_cast<size_t>(i)];
        r.text1 = QStringLiteral("Where is the station number %1, please?").arg(i);
        r.text2 = QStringLiteral("¿Dónde está la estación número %1, por favor?").arg(i);
        r.codeL1 = QStringLiteral("en_US");
        r.codeL2 = QStringLiteral("es_ES");
        r.creationDate = r.updateDate = start.addMSecs(i);
    }
    store.save(records, {}, &error);
}

void BM_FirstFrame(benchmark::State& state)
{
    makeHistory(static_cast<int>(state.range(0)));
    std::vector<double> app, bare, appMiB, bareMiB;
    for (auto _ : state) {
        const Run b = runOnce(DRAGOMAN_BARE_WINDOW, {});
        const Run a = runOnce(DRAGOMAN_APP, {"--quit-after-first-frame"});
        if (a.firstFrameMs < 0 || b.firstFrameMs < 0) {
            state.SkipWithError("a child did not report its first frame");
            break;
        }
        state.SetIterationTime(a.firstFrameMs / 1000.0);
        app.push_back(a.firstFrameMs);
        bare.push_back(b.firstFrameMs);
        appMiB.push_back(a.peakMiB);
        bareMiB.push_back(b.peakMiB);
    }
    state.counters["pairs"] = static_cast<double>(state.range(0));
    state.counters["app_ms"] = median(app);
    state.counters["bare_ms"] = median(bare);
    state.counters["app_MiB"] = median(appMiB);
    state.counters["bare_MiB"] = median(bareMiB);
}

BENCHMARK(BM_FirstFrame)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    // The children inherit a home and XDG folders of their own, where the app finds the history made here.
    TestEnvironment::isolateHome();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Dragoman"));
    QCoreApplication::setApplicationName(QStringLiteral("Dragoman"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
