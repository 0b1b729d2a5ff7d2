// The HTML-to-text converter on 1 MiB of text made only of "&" (each one starts a reference that never ends)
// against 1 MiB of plain words, in alternating rounds. The goal: the "&" text costs at most 1.5 times the words.
#include "Interleaved.h"
#include "services/HtmlToText.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int kLength = 1024 * 1024;

QString repeatedTo(const QString& piece)
{
    QString text;
    text.reserve(kLength + piece.size());
    while (text.size() < kLength)
        text += piece;
    text.truncate(kLength);
    return text;
}

void BM_HtmlToText_AmpersandsVsWords(benchmark::State& state)
{
    const QString ampersands(kLength, u'&');
    const QString words = repeatedTo(QStringLiteral("the quick brown fox jumps over the lazy dog "));
    Interleaved::run(
        state,
        [&] {
            const QString text = HtmlToText::convert(ampersands);
            benchmark::DoNotOptimize(text.data());
            return text.size() == kLength;
        },
        [&] {
            const QString text = HtmlToText::convert(words);
            benchmark::DoNotOptimize(text.data());
            return !text.isEmpty();
        });
}

BENCHMARK(BM_HtmlToText_AmpersandsVsWords)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

BENCHMARK_MAIN();
