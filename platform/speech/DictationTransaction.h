#pragma once
#include "platform/speech/EndOfSpeechDetector.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/SpeechSession.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class AudioInput;
class PcmPlayer;
class QNetworkReply;
class SpeechTransactionListener;

// One dictation: the start earcon, recording from the audio input with its level and (in mode 3) end-of-speech
// detection, the end earcon, then the audio as Speex to the recognition interface and its best transcript back.
// Made by SpeechSession::startTransaction; owned by its listener; deletes itself after its last report.
class DictationTransaction : public QObject {
    Q_OBJECT
public:
    ~DictationTransaction() override;

    // Ends recording; the result still comes. Before recording has begun, recording begins and ends at once.
    void stopRecording();
    // Stops at once: recording finished (when it had begun), then the failure "Query cancelled.", and the
    // cancel earcon. Nothing once the transaction has ended.
    void cancel();
    // 0 for silence to 90 at full scale, refreshed every 50 ms of recording; 0 when not recording.
    float audioLevel() const { return m_level; }

    const QString& languageCode() const { return m_language; }
    int endOfSpeechMode() const { return static_cast<int>(m_mode); }
    // The samples recorded so far (16 kHz, mono, 16-bit).
    const QByteArray& recordedAudio() const { return m_recorded; }

private:
    friend class SpeechSession;
    enum class Phase { Starting, Recording, Processing, Ended };

    DictationTransaction(std::shared_ptr<SpeechSession> session, SpeechSession::EndOfSpeech mode, QString language,
                         SpeechTransactionListener* listener);

    void begin();
    void startRecording();
    void takeSamples(const QByteArray& pcm);
    void endRecording();
    void send();
    void handleReply();
    void succeed(const std::optional<QString>& text);
    void fail(SpeechError::Code code);
    // Reports go out on a later turn of the event loop, in order.
    void report(std::function<void(SpeechTransactionListener*)> call);
    void finishUp();

    std::shared_ptr<SpeechSession> m_session;
    SpeechSession::EndOfSpeech m_mode;
    QString m_language;
    SpeechTransactionListener* m_listener; // also the QObject parent: alive as long as this transaction
    Phase m_phase = Phase::Starting;
    bool m_stopRequested = false;
    bool m_recordingBegan = false;
    AudioInput* m_input = nullptr;
    QPointer<PcmPlayer> m_startEarconPlayer;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_recorded;
    qsizetype m_levelBlockStart = 0;
    float m_level = 0.0f;
    EndOfSpeechDetector m_endOfSpeech;
};
