// Time from speakText to the first audio frame of a ten-word sentence, against the sentence's spoken length
// (the goal: under a tenth of it). Counters: "first_frame_ms", "spoken_ms" and "ratio".
#include "model/KLLanguage.h"
#include "platform/UserDefaults.h"
#include "services/KLSynthesizer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
const QString kSentence = QStringLiteral("Please tell me the way to the nearest train station today.");

class Timing : public QObject, public KLSynthesizerDelegate {
public:
    QElapsedTimer clock;
    qint64 started = -1;
    qint64 ended = -1;
    void speechSynthesizerDidStartSpeechUtterance(SpeechSynthesizer*, const SpeechUtterance&) override
    {
        started = clock.nsecsElapsed();
    }
    void speechSynthesizerDidFinishSpeechUtterance(SpeechSynthesizer*, const SpeechUtterance&) override
    {
        ended = clock.nsecsElapsed();
    }
};

void waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_FirstAudioFrame(benchmark::State& state)
{
    KLLanguage english(QVariantMap{{QStringLiteral("code"), QStringLiteral("en_US")},
                                   {QStringLiteral("TTSCode"), QStringLiteral("en-US")}});
    double firstMs = 0, spokenMs = 0;
    for (auto _ : state) {
        KLSynthesizer synthesizer;
        Timing timing;
        synthesizer.setDelegate(&timing);
        timing.clock.start();
        synthesizer.speakText(kSentence, &english);
        waitFor([&] { return timing.started >= 0; });
        state.SetIterationTime(static_cast<double>(timing.started) / 1e9);
        waitFor([&] { return timing.ended >= 0; });
        firstMs += timing.started / 1e6;
        spokenMs += (timing.ended - timing.started) / 1e6;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_frame_ms"] = firstMs / n;
    state.counters["spoken_ms"] = spokenMs / n;
    state.counters["ratio"] = firstMs / spokenMs;
}
BENCHMARK(BM_FirstAudioFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UserDefaults::resetForTesting(home.filePath(QStringLiteral("settings.ini")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
