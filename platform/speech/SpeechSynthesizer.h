#pragma once
#include "platform/speech/SpeechUtterance.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class PcmPlayer;

// Speaks one utterance at a time with espeak-ng, played through the audio output (or the paced null sink).
// Rendering runs on a worker thread that hands its audio back to the main thread; a long text is rendered in
// pieces, each one only once the audio handed over is less than kQueuedSeconds ahead of the playing, so it
// streams in bounded memory and the engine is free for others between pieces. Everything seen from
// outside happens on the main thread. Signals: started when the first frame plays, then finished when the
// last one has played, or cancelled when stopped before the end.
class SpeechSynthesizer : public QObject {
    Q_OBJECT
public:
    explicit SpeechSynthesizer(QObject* parent = nullptr);
    ~SpeechSynthesizer() override;

    // Starts speaking, unless already speaking (then it does nothing and returns false).
    bool speakUtterance(const SpeechUtterance& utterance);
    // Stops at once; cancelled is sent before this returns.
    void stopSpeaking();
    bool isSpeaking() const { return m_speaking; }
    const SpeechUtterance& utterance() const { return m_utterance; }

    // The rate scale onto espeak-ng's words per minute: 0 → 80, the normal 0.4 → 175 (espeak-ng's own normal
    // pace), 1 → 450, straight lines between.
    static int wordsPerMinute(float rate);
    // 0…1 onto espeak-ng's volume, 100 being its normal level.
    static int espeakVolume(float volume);

    // How far rendering may run ahead of playing.
    static constexpr double kQueuedSeconds = 2.0;

signals:
    void started(SpeechSynthesizer* synthesizer, const SpeechUtterance& utterance);
    void cancelled(SpeechSynthesizer* synthesizer, const SpeechUtterance& utterance);
    void finished(SpeechSynthesizer* synthesizer, const SpeechUtterance& utterance);

private:
    void takeAudio(const QByteArray& pcm);
    void renderingDone();
    void playerStarted();
    void playerFinished();
    void joinWorker();
    void stopWorker();

    // Shared with the worker: whether to stop, and the rendered bytes not yet played.
    struct Flow {
        std::atomic<bool> stop{false};
        std::mutex lock;
        std::condition_variable room;
        qint64 queued = 0;
    };

    SpeechUtterance m_utterance;
    bool m_speaking = false;
    bool m_startedSent = false;
    std::shared_ptr<Flow> m_flow;
    std::thread m_worker;
    QPointer<PcmPlayer> m_player;
};
