#pragma once
#include <QString>
#include <functional>
#include <optional>

// The process's one espeak-ng engine. Its API is not thread-safe: renderings take one lock and run one after
// another. The sample rate and the voices are read once when the engine starts, so looking them up never waits
// for a rendering.
namespace EspeakEngine {
struct Voice {
    QString language; // an espeak-ng language name, such as "en-us"
};

// The voice for a language code such as "en-US" or "fr_FR": the exact language, else one of the same
// primary language; none when espeak-ng has no such language.
std::optional<Voice> voiceForLanguage(const QString& code);

// The sample rate of rendered audio (mono, 16-bit); 0 when the engine cannot start.
int sampleRate();

// Renders plain text (never markup) with the voice (the default voice when none), speed in words per minute
// and volume (100 normal, 0…200), handing PCM chunks to `sink` on the calling thread as they come. `sink`
// returns false to stop. False when the engine could not render.
bool render(const QString& text, const std::optional<Voice>& voice, int wordsPerMinute, int volume,
            const std::function<bool(const short* samples, int count)>& sink);
}
