// The HTML-to-text converter on a 512 K reply: plain translated text with tags and character references, and
// the same size of text full of "&" that no ";" follows (each one once made the converter look to the end).
// The goal: the pathological reply costs at most twice the plain one.
#include "services/HtmlToText.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int kLength = 512 * 1024;

QString repeatedTo(const QString& piece)
{
    QString text;
    text.reserve(kLength + piece.size());
    while (text.size() < kLength)
        text += piece;
    text.truncate(kLength);
    return text;
}

void BM_HtmlToText_Plain(benchmark::State& state)
{
    const QString html = repeatedTo(QStringLiteral("El r&aacute;pido zorro <b>marr&oacute;n</b> salta sobre el perro "
                                                   "perezoso &amp; luego dice: &quot;Hola&quot;.<br/> "));
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlToText::convert(html));
    state.SetBytesProcessed(state.iterations() * kLength * 2);
}

void BM_HtmlToText_AmpersandsWithoutSemicolon(benchmark::State& state)
{
    const QString html = repeatedTo(QStringLiteral("Fish & chips & peas & gravy & more "));
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlToText::convert(html));
    state.SetBytesProcessed(state.iterations() * kLength * 2);
}

BENCHMARK(BM_HtmlToText_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlToText_AmpersandsWithoutSemicolon)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
