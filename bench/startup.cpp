// Start-up to the first painted frame, and peak memory there: each case runs the app (--quit-after-first-frame)
// next to its yardstick, the two started alternately, one round each, so neither gets a warmer machine.
//   - edition DM on an empty history against an empty shown Qt Widgets window (bare_window);
//   - editions QX and GZ, which keep and show the history, with 10,000 and 100,000 pairs against the same
//     edition on an empty history.
// Each child prints the monotonic clock at its first frame; the time counts from just before it is started.
// Run under a display (tools/bench uses Xvfb) or with QT_QPA_PLATFORM=offscreen.
#include "HistoryFixture.h"
#include "platform/ObjectStore.h"
#include "platform/PropertyList.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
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

// What a child sees: its home (where its history lies) and, for an edition other than the shipped one, the
// resources it reads its configuration from.
struct World {
    QString home;
    QString resources;
};

std::vector<std::string> environmentFor(const World& world)
{
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    if (!world.home.isEmpty()) {
        const std::string home = world.home.toStdString();
        vars["HOME"] = home;
        vars["XDG_CONFIG_HOME"] = home + "/config";
        vars["XDG_DATA_HOME"] = home + "/data";
        vars["XDG_CACHE_HOME"] = home + "/cache";
    }
    if (!world.resources.isEmpty())
        vars["DRAGOMAN_RESOURCES"] = world.resources.toStdString();
    std::vector<std::string> out;
    for (const auto& [name, value] : vars)
        out.push_back(name + "=" + value);
    return out;
}

// Starts `program` in `world`, reads its first-frame line and waits for it to end.
Run runOnce(const char* program, std::vector<std::string> args, const World& world)
{
    std::vector<std::string> env = environmentFor(world);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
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

double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

QString scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/dragoman-bench-XXXXXX"));
    return dir.path();
}

// The built resources with the configuration's edition code replaced; empty for the shipped edition.
QString resourcesOf(const QString& edition)
{
    if (edition == QLatin1String("DM"))
        return {};
    const QString root = QDir(scratch()).filePath(QStringLiteral("resources-") + edition);
    if (QDir(root).exists())
        return root;
    const QDir built(TestEnvironment::builtResources());
    QDirIterator it(built.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = QDir(root).filePath(built.relativeFilePath(from));
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
    }
    const QString configuration = QDir(root).filePath(QStringLiteral("Dragoman.plist"));
    const PropertyList::Result read = PropertyList::readFile(configuration);
    QVariantMap config = read.value ? read.value->toMap() : QVariantMap();
    config.insert(QStringLiteral("BaseProjectPrefix"), edition);
    QFile::remove(configuration);
    QFile out(configuration);
    if (out.open(QIODevice::WriteOnly))
        out.write(PropertyList::toXml(config));
    return root;
}

// A home of its own with `pairs` pairs in its history, written in one transaction.
QString homeWithHistory(int pairs)
{
    const QString home = QDir(scratch()).filePath(QStringLiteral("home-%1").arg(pairs));
    if (QDir(home).exists())
        return home;
    QDir().mkpath(home);
    if (pairs == 0)
        return home;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
    QDir().mkpath(QFileInfo(ObjectStore::defaultPath()).path());
    writeSampleHistory(pairs);
    qputenv("XDG_DATA_HOME", previous);
    return home;
}

// One round is the yardstick, then the app; the counters give both sides' minimum and median.
void firstFrame(benchmark::State& state, const QString& edition, int pairs)
{
    const QString resources = resourcesOf(edition);
    const World app{homeWithHistory(pairs), resources};
    const bool againstBare = pairs == 0;
    const World yardstick{homeWithHistory(0), resources};
    std::vector<double> appMs, baseMs, appMiB, baseMiB;
    for (auto _ : state) {
        const Run b = againstBare ? runOnce(DRAGOMAN_BARE_WINDOW, {}, yardstick)
                                  : runOnce(DRAGOMAN_APP, {"--quit-after-first-frame"}, yardstick);
        const Run a = runOnce(DRAGOMAN_APP, {"--quit-after-first-frame"}, app);
        if (a.firstFrameMs < 0 || b.firstFrameMs < 0) {
            state.SkipWithError("a child did not report its first frame");
            break;
        }
        state.SetIterationTime(a.firstFrameMs / 1000.0);
        appMs.push_back(a.firstFrameMs);
        baseMs.push_back(b.firstFrameMs);
        appMiB.push_back(a.peakMiB);
        baseMiB.push_back(b.peakMiB);
    }
    state.counters["app_min_ms"] = minimum(appMs);
    state.counters["app_median_ms"] = median(appMs);
    state.counters["base_min_ms"] = minimum(baseMs);
    state.counters["base_median_ms"] = median(baseMs);
    state.counters["app_MiB"] = median(appMiB);
    state.counters["base_MiB"] = median(baseMiB);
}

void registerCases()
{
    struct Case {
        const char* edition;
        int pairs;
    };
    for (const Case& c :
         {Case{"DM", 0}, Case{"QX", 10000}, Case{"QX", 100000}, Case{"GZ", 10000}, Case{"GZ", 100000}}) {
        const std::string name = std::string("BM_FirstFrame/") + c.edition + "/" + std::to_string(c.pairs);
        benchmark::RegisterBenchmark(name.c_str(), [edition = QString::fromLatin1(c.edition), pairs = c.pairs](
                                                       benchmark::State& state) { firstFrame(state, edition, pairs); })
            ->Iterations(15)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}
}

int main(int argc, char** argv)
{
    TestEnvironment::isolateHome();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Dragoman"));
    QCoreApplication::setApplicationName(QStringLiteral("Dragoman"));
    registerCases();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
