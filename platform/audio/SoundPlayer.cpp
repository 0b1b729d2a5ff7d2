/*
 * Plays a bundled sound file by path. withBundleSound checks the name, finds the file in the
 * bundle's sounds folder, and refuses it when BoundedFile::check fails under a 4 MiB limit. play
 * makes the media player on first use and replays the same source afterwards.
 */
#include "platform/audio/SoundPlayer.h"

#include "platform/BoundedFile.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/audio/MediaBackend.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

std::unique_ptr<SoundPlayer> SoundPlayer::withBundleSound(const QString& name, const QString& type)
{
    // A name with a slash or a leading dot is refused, so it cannot reach outside the sounds
    // folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return nullptr;
    const QString path = Bundle::main().pathForResource(name, type, QStringLiteral("sounds"));
    if (path.isEmpty()) {
        qCWarning(lcPlatform) << "no sound" << name + QLatin1Char('.') + type;
        return nullptr;
    }
    // The media player reads the file itself: a click of a button is a few kilobytes.
    constexpr qint64 kMaxSoundBytes = 4 * 1024 * 1024;
    if (const auto why = BoundedFile::check(path, kMaxSoundBytes)) {
        qCWarning(lcPlatform).noquote() << "sound refused:" << *why;
        return nullptr;
    }
    return std::unique_ptr<SoundPlayer>(new SoundPlayer(path));
}

SoundPlayer::SoundPlayer(const QString& path) : m_path(path) {}

SoundPlayer::~SoundPlayer()
{
    if (m_player)
        m_player->stop();
}

void SoundPlayer::play()
{
    // Set even when the media backend is unusable, so hasStarted tells only that playing was asked
    // for.
    m_started = true;
    if (!MediaBackend::canPlaySounds())
        return;
    // The player and output are made on the first play only, both parented to this object; later
    // calls restart the same source.
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::errorOccurred, this, [](QMediaPlayer::Error, const QString& message) {
            qCWarning(lcPlatform) << "button sound failed:" << message;
        });
        m_player->setSource(QUrl::fromLocalFile(m_path));
    }
    m_player->play();
}
