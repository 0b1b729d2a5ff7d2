/*
 * Speaks utterances through espeak-ng on a worker thread and plays the audio on the main thread.
 * speakUtterance cuts the text into pieces and starts the worker, which renders one piece at a
 * time. Between pieces the worker waits on the shared Flow until fewer bytes are queued than
 * kQueuedSeconds of audio. Each rendered chunk is counted into Flow::queued and posted to the
 * player. The player's consumed signal subtracts those bytes and wakes the worker. The stop flag
 * cuts the worker short, and it also drops any posts still pending after a stop, so stopSpeaking
 * and the destructor leave nothing reaching a stopped player.
 */
#include "platform/speech/SpeechSynthesizer.h"

#include "platform/audio/PcmPlayer.h"

#include <QAudioFormat>
#include <QMetaObject>
#include <algorithm>
#include <cmath>

namespace {
// The longest piece of text rendered in one go: its audio is what rendering may hold beyond the lead.
constexpr qsizetype kChunkCharacters = 240;

// The text in pieces of at most kChunkCharacters, cut after a sentence's end where one is near, else at a
// space, so the voice keeps its phrasing across the cuts. A short text stays whole.
QStringList speechChunks(const QString& text)
{
    QStringList chunks;
    QStringView rest(text);
    while (rest.size() > kChunkCharacters) {
        const QStringView window = rest.first(kChunkCharacters);
        qsizetype cut = -1;
        // A sentence end is looked for only beyond the first third of the window (index above 80).
        // An earlier cut would make needlessly short pieces. The punctuation mark must be followed
        // by a space or by the end of the text.
        for (qsizetype i = window.size() - 1; i > kChunkCharacters / 3 && cut < 0; --i)
            if (QStringView(u".!?;:\n").contains(window[i]) && (i + 1 >= rest.size() || rest[i + 1].isSpace()))
                cut = i + 1;
        // With no sentence end, the cut falls after the last space in the window.
        for (qsizetype i = window.size() - 1; i > 0 && cut < 0; --i)
            if (window[i].isSpace())
                cut = i + 1;
        if (cut < 0)
            cut = window.last().isHighSurrogate() ? kChunkCharacters - 1 : kChunkCharacters;
        chunks << rest.first(cut).toString();
        rest = rest.sliced(cut);
    }
    chunks << rest.toString();
    return chunks;
}
}

SpeechSynthesizer::SpeechSynthesizer(QObject* parent) : QObject(parent) {}

SpeechSynthesizer::~SpeechSynthesizer()
{
    // Setting the stop flag first wakes a worker that is waiting for room, so the join below
    // cannot wait forever.
    stopWorker();
    // The worker posts to this object: it must be gone before this object is.
    joinWorker();
}

void SpeechSynthesizer::stopWorker()
{
    if (!m_flow)
        return;
    {
        // The flag is set under the lock so that a worker between checking its wait condition and
        // sleeping cannot miss the notify.
        std::lock_guard<std::mutex> guard(m_flow->lock);
        m_flow->stop.store(true);
    }
    m_flow->room.notify_all();
}

void SpeechSynthesizer::joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

int SpeechSynthesizer::wordsPerMinute(float rate)
{
    const double r = std::clamp(static_cast<double>(rate), 0.0, 1.0);
    // Two straight lines meet at the normal rate. For example, 0.2 gives 80 + 95 × 0.5 = 127.5,
    // which rounds to 128; 0.7 gives 175 + 275 × 0.5 = 312.5, which rounds to 313.
    const double wpm =
        r <= SpeechUtterance::kNormalRate
            ? 80.0 + (175.0 - 80.0) * r / SpeechUtterance::kNormalRate
            : 175.0 + (450.0 - 175.0) * (r - SpeechUtterance::kNormalRate) / (1.0 - SpeechUtterance::kNormalRate);
    return static_cast<int>(std::lround(wpm));
}

int SpeechSynthesizer::espeakVolume(float volume)
{
    // For example, 0.5 becomes 50; out-of-range inputs are clamped first, so the result stays
    // within 0…100.
    return static_cast<int>(std::lround(std::clamp(static_cast<double>(volume), 0.0, 1.0) * 100.0));
}

bool SpeechSynthesizer::speakUtterance(const SpeechUtterance& utterance)
{
    if (m_speaking)
        return false;
    // stopSpeaking only signals the worker, so a previous worker may still be running here. It
    // must be joined before m_worker is reassigned, since assigning to a joinable std::thread
    // terminates the process.
    joinWorker(); // a previous rendering, already told to stop
    m_utterance = utterance;
    m_speaking = true;
    m_startedSent = false;
    m_flow = std::make_shared<Flow>();

    QAudioFormat format;
    // A rate of 0 means the engine could not start; 8000 keeps the audio format valid even then.
    format.setSampleRate(std::max(EspeakEngine::sampleRate(), 8000));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    m_player = new PcmPlayer(format, this);
    connect(m_player, &PcmPlayer::started, this, &SpeechSynthesizer::playerStarted);
    connect(m_player, &PcmPlayer::finished, this, &SpeechSynthesizer::playerFinished);
    // Captures the Flow rather than relying on this, so the byte count stays valid for as long as
    // the player can emit.
    connect(m_player, &PcmPlayer::consumed, this, [flow = m_flow](qint64 bytes) {
        {
            std::lock_guard<std::mutex> guard(flow->lock);
            flow->queued -= bytes;
        }
        flow->room.notify_all();
    });

    // Two seconds of 16-bit mono. At a rate of 22050 Hz, for example, that is 88,200 bytes.
    const qint64 ahead = format.bytesForDuration(static_cast<qint64>(kQueuedSeconds * 1e6));
    m_worker = std::thread([this, flow = m_flow, ahead, chunks = speechChunks(utterance.text), voice = utterance.voice,
                            wpm = wordsPerMinute(utterance.rate), volume = espeakVolume(utterance.volume)] {
        const std::function<bool(const short*, int)> sink = [this, flow](const short* samples, int count) {
            if (flow->stop.load())
                return false;
            const qint64 bytes = static_cast<qint64>(count) * 2;
            {
                std::lock_guard<std::mutex> guard(flow->lock);
                // Counted before posting, so the next wait already sees these bytes even if the
                // main thread has not taken them yet.
                flow->queued += bytes;
            }
            // The samples are copied into the QByteArray because the posted call runs later, on
            // the main thread.
            QByteArray pcm(reinterpret_cast<const char*>(samples), bytes);
            QMetaObject::invokeMethod(
                this,
                [this, flow, pcm] {
                    // Audio that arrives after a stop is dropped rather than appended to a player
                    // being torn down.
                    if (!flow->stop.load())
                        takeAudio(pcm);
                },
                Qt::QueuedConnection);
            return true;
        };
        for (const QString& chunk : chunks) {
            {
                // Between pieces, with the engine free for others: wait while the audio handed over reaches far
                // enough ahead of the playing.
                std::unique_lock<std::mutex> guard(flow->lock);
                flow->room.wait(guard, [&] { return flow->stop.load() || flow->queued < ahead; });
            }
            // A failed render ends the utterance early, but renderingDone is still posted, so the
            // player still finishes.
            if (flow->stop.load() || !EspeakEngine::render(chunk, voice, wpm, volume, sink))
                break;
        }
        QMetaObject::invokeMethod(
            this,
            [this, flow] {
                // After a stop, no end of input is sent; stopSpeaking has already reported the
                // cancellation.
                if (!flow->stop.load())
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
    // The worker is not joined here; the next speakUtterance or the destructor joins it.
    stopWorker();
    if (m_player) {
        m_player->stop();
        m_player->deleteLater();
    }
    emit cancelled(this, m_utterance);
}
