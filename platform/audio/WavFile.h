#pragma once
#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <optional>

// Linear PCM in a RIFF/WAVE container: what the earcons and the stand-in microphone files hold.
namespace WavFile {

struct Contents {
    QAudioFormat format; // sample rate, channels, sample format (8-bit unsigned or 16/32-bit signed)
    QByteArray pcm;      // interleaved samples, little-endian
};

// Reads a PCM WAV file. Anything else (compressed data, truncated chunks, no data) gives nullopt and a reason.
std::optional<Contents> read(const QString& path, QString* error = nullptr);
std::optional<Contents> parse(const QByteArray& bytes, QString* error = nullptr);

// The 16 kHz, mono, 16-bit format of dictation audio and earcons.
QAudioFormat speechFormat();
bool isSpeechFormat(const QAudioFormat& format);

}
