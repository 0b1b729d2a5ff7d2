// Loading the language catalogue and building every list of it, per 100 languages.
#include "config/KLConfigurator.h"
#include "model/DesktopLanguage.h"
#include "model/KLLinguist.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Resets the linguist first so that each call builds it afresh from the en-GB preference set
// before the shared instance is taken. The six list sizes are summed and returned so that
// DoNotOptimize keeps every list's construction from being dropped.
qsizetype buildEverything()
{
    KLLinguist::resetForTesting();
    DesktopLanguage::setPreferredLanguagesForTesting({QStringLiteral("en-GB")});
    KLLinguist* linguist = KLLinguist::sharedInstance();
    return linguist->languages().size() + linguist->fullySupportedLanguages().size()
           + linguist->nonSpeechToTextLanguages().size() + linguist->translationSourceLanguages().size()
           + linguist->translationTargetLanguages().size() + linguist->TTSAndASRLanguages().size();
}

void report(benchmark::State& state)
{
    // The loop has left a built instance behind, so the language count is read from a fresh one.
    KLLinguist::resetForTesting();
    const double languages = static_cast<double>(KLLinguist::sharedInstance()->languages().size());
    state.counters["languages"] = languages;
    // The value is iterations times hundreds of languages, reported as a rate and then inverted,
    // so it reads as time per 100 languages. For example, 2,000 iterations in 1 s over 400
    // languages gives 8,000 per second, inverted to 125 µs per 100.
    state.counters["per100"] = benchmark::Counter(static_cast<double>(state.iterations()) * languages / 100.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The string table already read (it is read once per process).
void BM_Catalogue_LoadAndLists(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildEverything());
    report(state);
}

// Everything from cold: bundle, configuration and string table too.
void BM_Catalogue_LoadAndLists_Cold(benchmark::State& state)
{
    for (auto _ : state) {
        // Resetting the configurator and the bundle inside the loop puts their loading into every
        // timed iteration, unlike the warm case.
        KLConfigurator::resetForTesting();
        Bundle::resetForTesting(TestEnvironment::builtResources(), {QStringLiteral("en")});
        benchmark::DoNotOptimize(buildEverything());
    }
    report(state);
}

BENCHMARK(BM_Catalogue_LoadAndLists)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Catalogue_LoadAndLists_Cold)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    TestEnvironment::isolateHome();
    QCoreApplication app(argc, argv);
    UserDefaults::resetForTesting(TestEnvironment::homePath() + QStringLiteral("/settings.ini"));
    // The bundle is set here so that the warm benchmark finds its resources already loaded.
    Bundle::resetForTesting(TestEnvironment::builtResources(), {QStringLiteral("en")});
    // A saved pair: the measure is the catalogue, not a first launch writing settings.
    UserDefaults::standard().setObject(
        QStringLiteral("UserLinguisticPreferences"),
        QVariantMap{{QStringLiteral("L1"), QStringLiteral("en_GB")}, {QStringLiteral("L2"), QStringLiteral("es_ES")}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
