#pragma once
#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <memory>

class PcmPlayer;

// A short sound played around recording. Made from a WAV file of the given format, which must be
// 16 kHz, mono, 16-bit: the client takes no other. A file that is missing or differs plays nothing.
class Earcon {
public:
    // None when the format is not 16 kHz, mono, 16-bit.
    static std::shared_ptr<Earcon> make(const QString& path, const QAudioFormat& format);

    const QString& path() const { return m_path; }
    bool isLoaded() const { return !m_pcm.isEmpty(); }
    const QByteArray& pcm() const { return m_pcm; }
    // Starts playing; the player deletes itself when done. Null when there is nothing to play.
    PcmPlayer* play() const;

private:
    explicit Earcon(const QString& path);
    QString m_path;
    QByteArray m_pcm;
};
