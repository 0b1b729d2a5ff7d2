// Time from speakText to the first audio frame, of a ten-word sentence and of a text of 30,000 characters, against
// the sentence's spoken length (the goal for both: under a tenth of it; a long text must not wait for its end to be
// rendered). Counters: "first_frame_min_ms", "first_frame_median_ms" and, for the sentence, "spoken_ms".
#include "Interleaved.h"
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

QString longText()
{
    QString text;
    while (text.size() < 30000)
        text += QStringLiteral("Please tell me the way to the nearest train station, and how long it takes. ");
    text.truncate(30000);
    return text;
}

// range(0): 0 for the sentence, spoken to its end; 1 for the long text, stopped once its first audio came.
void BM_FirstAudioFrame(benchmark::State& state)
{
    const bool sentence = state.range(0) == 0;
    const QString text = sentence ? kSentence : longText();
    KLLanguage english(QVariantMap{{QStringLiteral("code"), QStringLiteral("en_US")},
                                   {QStringLiteral("TTSCode"), QStringLiteral("en-US")}});
    std::vector<double> firstMs, spokenMs;
    for (auto _ : state) {
        KLSynthesizer synthesizer;
        Timing timing;
        synthesizer.setDelegate(&timing);
        timing.clock.start();
        synthesizer.speakText(text, &english);
        waitFor([&] { return timing.started >= 0; });
        state.SetIterationTime(static_cast<double>(timing.started) / 1e9);
        firstMs.push_back(timing.started / 1e6);
        if (sentence) {
            waitFor([&] { return timing.ended >= 0; });
            spokenMs.push_back((timing.ended - timing.started) / 1e6);
        } else {
            synthesizer.speakText(text, &english); // stops
            waitFor([&] { return !synthesizer.synthesizer()->isSpeaking(); });
        }
    }
    state.counters["first_frame_min_ms"] = Interleaved::minimumOf(firstMs);
    state.counters["first_frame_median_ms"] = Interleaved::medianOf(firstMs);
    if (sentence)
        state.counters["spoken_ms"] = Interleaved::medianOf(spokenMs);
}
BENCHMARK(BM_FirstAudioFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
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
