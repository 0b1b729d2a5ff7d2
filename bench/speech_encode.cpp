// Speex wideband encoding of a minute of 16 kHz speech, on one core. Counter "x_realtime": how many times
// faster than the audio lasts (the goal is at least 50).
#include "platform/audio/WavFile.h"
#include "platform/speech/SpeexEncoder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Speaks one sentence with espeak-ng and resamples it with sox to 16 kHz, mono, 16-bit. It then
// repeats those samples until they fill a minute. It returns empty when the resampled WAV cannot
// be read or holds no samples.
QByteArray minuteOfSpeech()
{
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("raw.wav"));
    const QString wav = dir.filePath(QStringLiteral("speech.wav"));
    QProcess::execute(QStringLiteral("espeak-ng"),
                      {QStringLiteral("-w"), raw,
                       QStringLiteral("Good morning. Could you tell me where the railway station is, and when the next "
                                      "train leaves for the city?")});
    QProcess::execute(QStringLiteral("sox"), {raw, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                                              QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), wav});
    const auto contents = WavFile::read(wav);
    if (!contents || contents->pcm.isEmpty())
        return {};
    QByteArray minute;
    // 16,000 samples a second × 2 bytes × 60 s gives 1,920,000 bytes; the last repeat is cut to
    // that length.
    const qsizetype bytes = 16000 * 2 * 60;
    while (minute.size() < bytes)
        minute += contents->pcm;
    minute.truncate(bytes);
    return minute;
}

void BM_EncodeMinuteOfSpeech(benchmark::State& state)
{
    // Static, so the two external tools run once per process rather than on every run of the
    // benchmark.
    static const QByteArray pcm = minuteOfSpeech();
    if (pcm.isEmpty()) {
        state.SkipWithError("espeak-ng or sox failed");
        return;
    }
    qsizetype encoded = 0;
    for (auto _ : state) {
        const QByteArray blocks = SpeexEncoder::encodeAll(pcm);
        encoded = blocks.size();
        benchmark::DoNotOptimize(blocks.constData());
    }
    // Each iteration encodes 60 s of audio, and with UseRealTime the rate divides by wall time.
    // For example, 30 iterations in 12 s gives 1,800 / 12 = 150 times real time.
    state.counters["x_realtime"] =
        benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The size of the last encoding's output.
    state.counters["bytes"] = static_cast<double>(encoded);
}
BENCHMARK(BM_EncodeMinuteOfSpeech)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
