#pragma once
#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class QAudioSink;
class QIODevice;

// Plays PCM as it arrives through the default audio output. Without an output device (a headless machine,
// CI) a null sink takes the samples at the pace a device would, so started and finished come at the same times.
class PcmPlayer : public QObject {
    Q_OBJECT
public:
    explicit PcmPlayer(const QAudioFormat& format, QObject* parent = nullptr);
    ~PcmPlayer() override;

    // Queues samples; playing begins with the first ones.
    void append(const QByteArray& pcm);
    // No more samples will come: finished follows once the queue has played.
    void endOfInput();
    // Stops at once; neither started nor finished follows.
    void stop();

    bool isPlaying() const { return m_active && !m_done; }
    bool usesNullSink() const { return !m_sink; }
    static bool hasOutputDevice();

signals:
    void started();              // the first frame went to the output
    void consumed(qint64 bytes); // queued samples went to the output (or the null sink)
    void finished();             // everything queued has played

private:
    void pump();
    void openSink();
    void finish();

    QAudioFormat m_format;
    QByteArray m_pending;
    QTimer m_timer;
    QElapsedTimer m_clock; // the null sink's playback clock
    qint64 m_consumed = 0; // bytes the null sink has taken
    QAudioSink* m_sink = nullptr;
    QIODevice* m_io = nullptr;
    bool m_active = false;
    bool m_startedSent = false;
    bool m_inputEnded = false;
    bool m_done = false;
};
