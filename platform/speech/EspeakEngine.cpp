#include "platform/speech/EspeakEngine.h"

#include "platform/Log.h"

#include <espeak-ng/speak_lib.h>

#include <QByteArray>
#include <QStringList>
#include <mutex>

namespace EspeakEngine {
namespace {
std::mutex& engineLock()
{
    static std::mutex lock;
    return lock;
}

int g_sampleRate = -1; // -1 not yet started, 0 failed
const std::function<bool(const short*, int)>* g_sink = nullptr;

int synthCallback(short* samples, int count, espeak_EVENT*)
{
    if (!g_sink || !samples || count <= 0)
        return 0;
    return (*g_sink)(samples, count) ? 0 : 1;
}

// Under the lock.
bool ensureStarted()
{
    if (g_sampleRate < 0) {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 40, nullptr, espeakINITIALIZE_DONT_EXIT);
        g_sampleRate = rate > 0 ? rate : 0;
        if (g_sampleRate == 0)
            qCWarning(lcPlatform) << "espeak-ng failed to start";
        else
            espeak_SetSynthCallback(synthCallback);
    }
    return g_sampleRate > 0;
}

QStringList languagesOf(const espeak_VOICE* voice)
{
    // A list of (priority byte, NUL-terminated name) pairs, ended by a zero priority.
    QStringList names;
    const char* p = voice->languages;
    while (p && *p) {
        ++p;
        const QByteArray name(p);
        names << QString::fromLatin1(name).toLower();
        p += name.size() + 1;
    }
    return names;
}
}

int sampleRate()
{
    std::lock_guard<std::mutex> guard(engineLock());
    return ensureStarted() ? g_sampleRate : 0;
}

std::optional<Voice> voiceForLanguage(const QString& code)
{
    const QString wanted = code.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (wanted.isEmpty())
        return std::nullopt;
    const QString primary = wanted.section(QLatin1Char('-'), 0, 0);
    std::lock_guard<std::mutex> guard(engineLock());
    if (!ensureStarted())
        return std::nullopt;
    std::optional<Voice> samePrimary;
    for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
        for (const QString& language : languagesOf(*v)) {
            if (language == wanted)
                return Voice{language};
            if (!samePrimary && (language == primary || language.section(QLatin1Char('-'), 0, 0) == primary))
                samePrimary = Voice{language == primary ? language : primary};
        }
    }
    return samePrimary;
}

bool render(const QString& text, const std::optional<Voice>& voice, int wordsPerMinute, int volume,
            const std::function<bool(const short*, int)>& sink)
{
    std::lock_guard<std::mutex> guard(engineLock());
    if (!ensureStarted())
        return false;
    espeak_VOICE spec{};
    const QByteArray language = voice ? voice->language.toLatin1() : QByteArray("en");
    spec.languages = language.constData();
    if (espeak_SetVoiceByProperties(&spec) != EE_OK)
        espeak_SetVoiceByName("en");
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    espeak_SetParameter(espeakVOLUME, volume, 0);
    const QByteArray utf8 = text.toUtf8();
    g_sink = &sink;
    const espeak_ERROR result = espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER,
                                             0, espeakCHARS_UTF8, nullptr, nullptr);
    g_sink = nullptr;
    return result == EE_OK;
}
}
