#pragma once
#include "platform/speech/EspeakEngine.h"

#include <QString>
#include <optional>

// A text to speak and how: the voice (none: the default voice), the rate and the volume.
struct SpeechUtterance {
    // Rates run from 0 (the slowest) to 1 (the fastest); 0.4 is the normal pace of speech.
    static constexpr float kMinimumRate = 0.0f;
    static constexpr float kNormalRate = 0.4f;
    static constexpr float kMaximumRate = 1.0f;

    QString text;
    std::optional<EspeakEngine::Voice> voice;
    float rate = kNormalRate;
    float volume = 1.0f; // 0 silent … 1 full
};
