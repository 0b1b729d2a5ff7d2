#include "platform/speech/SpeechSynthesizer.h"

#include "platform/audio/PcmPlayer.h"

#include <QAudioFormat>
#include <QMetaObject>
#include <algorithm>
#include <cmath>

SpeechSynthesizer::SpeechSynthesizer(QObject* parent) : QObject(parent) {}

SpeechSynthesizer::~SpeechSynthesizer()
{
    if (m_stop)
        m_stop->store(true);
    // The worker posts to this object: it must be gone before this object is.
    joinWorker();
}

void SpeechSynthesizer::joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

int SpeechSynthesizer::wordsPerMinute(float rate)
{
    const double r = std::clamp(static_cast<double>(rate), 0.0, 1.0);
    const double wpm =
        r <= SpeechUtterance::kNormalRate
            ? 80.0 + (175.0 - 80.0) * r / SpeechUtterance::kNormalRate
            : 175.0 + (450.0 - 175.0) * (r - SpeechUtterance::kNormalRate) / (1.0 - SpeechUtterance::kNormalRate);
    return static_cast<int>(std::lround(wpm));
}

int SpeechSynthesizer::espeakVolume(float volume)
{
    return static_cast<int>(std::lround(std::clamp(static_cast<double>(volume), 0.0, 1.0) * 100.0));
}

bool SpeechSynthesizer::speakUtterance(const SpeechUtterance& utterance)
{
    if (m_speaking)
        return false;
    joinWorker(); // a previous rendering, already told to stop
    m_utterance = utterance;
    m_speaking = true;
    m_startedSent = false;
    m_stop = std::make_shared<std::atomic<bool>>(false);

    QAudioFormat format;
    format.setSampleRate(std::max(EspeakEngine::sampleRate(), 8000));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    m_player = new PcmPlayer(format, this);
    connect(m_player, &PcmPlayer::started, this, &SpeechSynthesizer::playerStarted);
    connect(m_player, &PcmPlayer::finished, this, &SpeechSynthesizer::playerFinished);

    m_worker = std::thread([this, stop = m_stop, text = utterance.text, voice = utterance.voice,
                            wpm = wordsPerMinute(utterance.rate), volume = espeakVolume(utterance.volume)] {
        const std::function<bool(const short*, int)> sink = [this, stop](const short* samples, int count) {
            if (stop->load())
                return false;
            QByteArray pcm(reinterpret_cast<const char*>(samples), static_cast<qsizetype>(count) * 2);
            QMetaObject::invokeMethod(
                this,
                [this, stop, pcm] {
                    if (!stop->load())
                        takeAudio(pcm);
                },
                Qt::QueuedConnection);
            return true;
        };
        EspeakEngine::render(text, voice, wpm, volume, sink);
        QMetaObject::invokeMethod(
            this,
            [this, stop] {
                if (!stop->load())
                    renderingDone();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void SpeechSynthesizer::takeAudio(const QByteArray& pcm)
{
    if (m_player)
        m_player->append(pcm);
}

void SpeechSynthesizer::renderingDone()
{
    if (m_player)
        m_player->endOfInput();
}

void SpeechSynthesizer::playerStarted()
{
    if (!m_speaking || m_startedSent)
        return;
    m_startedSent = true;
    emit started(this, m_utterance);
}

void SpeechSynthesizer::playerFinished()
{
    if (!m_speaking)
        return;
    // A text that renders to nothing still starts and finishes.
    playerStarted();
    m_speaking = false;
    if (m_player)
        m_player->deleteLater();
    emit finished(this, m_utterance);
}

void SpeechSynthesizer::stopSpeaking()
{
    if (!m_speaking)
        return;
    m_speaking = false;
    m_stop->store(true);
    if (m_player) {
        m_player->stop();
        m_player->deleteLater();
    }
    emit cancelled(this, m_utterance);
}
