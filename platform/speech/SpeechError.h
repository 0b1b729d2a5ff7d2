/*
 * Pairs each speech-client failure code with the text the user is shown. A SpeechError holds only
 * its Code, and localizedDescription maps that code through a switch to a fixed English sentence.
 * The one exception is the refused service address, whose text comes from ServiceAddress::refusal
 * given the setting's name, SpeechServiceBaseURL.
 */
#pragma once
#include "platform/ServiceAddress.h"

#include <QString>

// The failures the speech client reports, each with the description the user sees.
class SpeechError {
public:
    enum class Code {
        MicrophonePermissionDenied,
        AudioPipeline,
        RecordingStart,
        RecognitionStart,
        RecorderFailed,
        CloudTransaction,
        Cancelled,
        ReplyTooLarge,         // the service's reply is larger than any transcript
        ServiceAddressRefused, // SpeechServiceBaseURL names an address the key may not go to
    };

    // Explicit, so a bare Code never turns into a SpeechError without the caller naming it.
    explicit SpeechError(Code code) : m_code(code) {}
    Code code() const { return m_code; }
    QString localizedDescription() const
    {
        switch (m_code) {
        case Code::MicrophonePermissionDenied:
            return QStringLiteral("Microphone permission denied");
        case Code::AudioPipeline:
            return QStringLiteral("Failed to create audio pipeline");
        case Code::RecordingStart:
            return QStringLiteral("Failed to start recording");
        case Code::RecognitionStart:
            return QStringLiteral("Failed to start recognition");
        case Code::RecorderFailed:
            return QStringLiteral("Audio recorder failed.");
        case Code::CloudTransaction:
            return QStringLiteral("Cloud transaction reported an error.");
        case Code::Cancelled:
            return QStringLiteral("Query cancelled.");
        case Code::ReplyTooLarge:
            return QStringLiteral("The speech service sent a reply far larger than any transcript.");
        case Code::ServiceAddressRefused:
            return ServiceAddress::refusal(QStringLiteral("SpeechServiceBaseURL"));
        }
        // Reached only for a Code value outside the listed enumerators, such as one cast from an
        // integer; such a code has an empty description.
        return {};
    }

private:
    Code m_code;
};
