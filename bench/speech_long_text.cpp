// Memory while speaking a long text: 30,000 characters spoken into the paced null sink for a while (long
// enough for the whole text to render at espeak-ng's pace if nothing held it back), then stopped. Counter
// "grew_MiB": the growth of peak resident memory over what the process held before speaking.
#include "model/KLLanguage.h"
#include "platform/UserDefaults.h"
#include "services/KLSynthesizer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
constexpr int kCharacters = 30000;
constexpr int kSpeakingMs = 20000;

long statusKib(const char* field)
{
    long kib = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::string format = std::string(field) + ": %ld kB";
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, format.c_str(), &kib) == 1)
                break;
        std::fclose(status);
    }
    return kib;
}

void BM_SpeakLongText(benchmark::State& state)
{
    KLLanguage english(QVariantMap{{QStringLiteral("code"), QStringLiteral("en_US")},
                                   {QStringLiteral("TTSCode"), QStringLiteral("en-US")}});
    QString text;
    while (text.size() < kCharacters)
        text += QStringLiteral("Please tell me the way to the nearest train station, and how long it takes. ");
    text.truncate(kCharacters);
    double grewMiB = 0;
    for (auto _ : state) {
        KLSynthesizer synthesizer;
        // Warm the engine with a short text, so its own start is not counted.
        synthesizer.speakText(QStringLiteral("Hi."), &english);
        QDeadlineTimer warm(5000);
        while (synthesizer.synthesizer()->isSpeaking() && !warm.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const long before = statusKib("VmRSS");
        synthesizer.speakText(text, &english);
        QDeadlineTimer speaking(kSpeakingMs);
        while (!speaking.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        grewMiB = static_cast<double>(statusKib("VmHWM") - before) / 1024.0;
        synthesizer.speakText(text, &english); // stops
    }
    state.counters["grew_MiB"] = grewMiB;
}
BENCHMARK(BM_SpeakLongText)->Iterations(1)->Unit(benchmark::kSecond);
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
