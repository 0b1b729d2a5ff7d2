/*
 * Wraps the espeak-ng library, whose state is global; one mutex serialises start-up and rendering.
 * The engine starts on first use, records its sample rate and voice languages once, and render
 * then picks a voice, sets rate and volume and synthesises synchronously, passing audio to the
 * caller's sink through the callback.
 */
#include "platform/speech/EspeakEngine.h"

#include "platform/Log.h"

#include <espeak-ng/speak_lib.h>

#include <QByteArray>
#include <QStringList>
#include <mutex>
#include <vector>

namespace EspeakEngine {
namespace {
std::mutex& engineLock()
{
    static std::mutex lock;
    return lock;
}

// Points at the sink of the render in progress; it is set only while the lock is held and cleared
// before render returns.
const std::function<bool(const short*, int)>* g_sink = nullptr;

int synthCallback(short* samples, int count, espeak_EVENT*)
{
    if (!g_sink || !samples || count <= 0)
        return 0;
    // A sink that returns false makes the callback return 1, which tells espeak-ng to stop
    // synthesis.
    return (*g_sink)(samples, count) ? 0 : 1;
}

QStringList languagesOf(const espeak_VOICE* voice)
{
    // A list of (priority byte, NUL-terminated name) pairs, ended by a zero priority.
    QStringList names;
    const char* p = voice->languages;
    while (p && *p) {
        // Skips the priority byte; the name's length plus its NUL then moves p to the next pair.
        ++p;
        const QByteArray name(p);
        names << QString::fromLatin1(name).toLower();
        p += name.size() + 1;
    }
    return names;
}

// What the engine tells once it has started: its sample rate and the languages of its voices. Read once, under
// the lock, before any rendering; never changed afterwards, so look-ups do not wait for a rendering in progress.
struct Started {
    int sampleRate = 0; // 0: the engine failed to start
    std::vector<QStringList> voiceLanguages;
};

const Started& started()
{
    static const Started engine = [] {
        std::lock_guard<std::mutex> guard(engineLock());
        Started s;
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 40, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0) {
            qCWarning(lcPlatform) << "espeak-ng failed to start";
            return s;
        }
        s.sampleRate = rate;
        espeak_SetSynthCallback(synthCallback);
        for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v)
            s.voiceLanguages.push_back(languagesOf(*v));
        return s;
    }();
    return engine;
}
}

int sampleRate() { return started().sampleRate; }

std::optional<Voice> voiceForLanguage(const QString& code)
{
    // Example: " EN_gb " becomes "en-gb", whose primary part is "en".
    const QString wanted = code.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (wanted.isEmpty())
        return std::nullopt;
    const QString primary = wanted.section(QLatin1Char('-'), 0, 0);
    std::optional<Voice> samePrimary;
    for (const QStringList& languages : started().voiceLanguages) {
        for (const QString& language : languages) {
            if (language == wanted)
                return Voice{language};
            // An exact match wins at once. Otherwise the first voice sharing the primary language
            // is kept, named by the primary alone; wanting "en-gb" with only "en-us" present
            // yields "en".
            if (!samePrimary && (language == primary || language.section(QLatin1Char('-'), 0, 0) == primary))
                samePrimary = Voice{language == primary ? language : primary};
        }
    }
    return samePrimary;
}

bool render(const QString& text, const std::optional<Voice>& voice, int wordsPerMinute, int volume,
            const std::function<bool(const short*, int)>& sink)
{
    // Checked before taking the lock; started() has already run start-up once.
    if (started().sampleRate == 0)
        return false;
    std::lock_guard<std::mutex> guard(engineLock());
    espeak_VOICE spec{};
    const QByteArray language = voice ? voice->language.toLatin1() : QByteArray("en");
    spec.languages = language.constData();
    // Falls back to the English voice when no voice matches the requested language.
    if (espeak_SetVoiceByProperties(&spec) != EE_OK)
        espeak_SetVoiceByName("en");
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    espeak_SetParameter(espeakVOLUME, volume, 0);
    const QByteArray utf8 = text.toUtf8();
    g_sink = &sink;
    // The length includes the terminating NUL. Synchronous output runs the callback within this
    // call, so the sink pointer stays valid throughout.
    const espeak_ERROR result = espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER,
                                             0, espeakCHARS_UTF8, nullptr, nullptr);
    g_sink = nullptr;
    return result == EE_OK;
}
}
