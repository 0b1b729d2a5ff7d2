/*
 * Loads a 16 kHz mono 16-bit WAV into memory once and plays it on demand. Make refuses a wrong
 * declared format. The constructor re-checks the file itself and leaves the sound empty on any
 * problem, which makes play return null.
 */
#include "platform/speech/Earcon.h"

#include "platform/Log.h"
#include "platform/audio/PcmPlayer.h"
#include "platform/audio/WavFile.h"

#include <QCoreApplication>
#include <QFileInfo>

std::shared_ptr<Earcon> Earcon::make(const QString& path, const QAudioFormat& format)
{
    if (!WavFile::isSpeechFormat(format))
        return nullptr;
    return std::shared_ptr<Earcon>(new Earcon(path));
}

Earcon::Earcon(const QString& path) : m_path(path)
{
    QString error;
    const auto contents = WavFile::read(path, &error);
    if (!contents) {
        qCWarning(lcPlatform) << "earcon" << QFileInfo(path).fileName() << "unusable:" << error;
        return;
    }
    if (!WavFile::isSpeechFormat(contents->format)) {
        qCWarning(lcPlatform) << "earcon" << QFileInfo(path).fileName() << "is not 16 kHz mono 16-bit";
        return;
    }
    m_pcm = contents->pcm;
}

PcmPlayer* Earcon::play() const
{
    if (m_pcm.isEmpty())
        return nullptr;
    // Parented to the application rather than the caller, so playback can outlive whoever started
    // it; the finished connection frees it.
    auto* player = new PcmPlayer(WavFile::speechFormat(), QCoreApplication::instance());
    QObject::connect(player, &PcmPlayer::finished, player, &QObject::deleteLater);
    player->append(m_pcm);
    player->endOfInput();
    return player;
}
