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

// Earcons last a second; a dictation stops after a minute, 1,920,000 bytes of 16 kHz mono 16-bit audio. A file
// stands in for the microphone with room to spare up to this, a little over two minutes of such audio.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Reads a PCM WAV file of at most kMaxFileBytes. Anything else (compressed data, truncated chunks, no data, a
// larger file or one that is not a regular file) gives nullopt and a reason.
std::optional<Contents> read(const QString& path, QString* error = nullptr);
std::optional<Contents> parse(const QByteArray& bytes, QString* error = nullptr);

// The 16 kHz, mono, 16-bit format of dictation audio and earcons.
QAudioFormat speechFormat();
bool isSpeechFormat(const QAudioFormat& format);

}
