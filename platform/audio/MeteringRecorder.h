#pragma once
#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <memory>

class QAudioSource;
class QIODevice;

// Records from the default microphone only to measure it: the samples are read and dropped, nothing is kept.
// The average power of a channel is in decibels relative to full scale (-160 for silence, 0 at full scale),
// taken over the samples read between two calls of updateMeters.
class MeteringRecorder : public QObject {
    Q_OBJECT
public:
    // Null when there is no microphone to record from.
    static std::unique_ptr<MeteringRecorder> make(int sampleRate, int channels, QObject* parent = nullptr);
    ~MeteringRecorder() override;

    bool prepareToRecord();
    void setMeteringEnabled(bool enabled) { m_meteringEnabled = enabled; }
    bool isMeteringEnabled() const { return m_meteringEnabled; }
    bool record();
    void stop();
    bool isRecording() const { return m_io != nullptr; }
    void updateMeters();
    float averagePowerForChannel(int channel) const;

    const QAudioFormat& format() const { return m_format; }

    // The average power in decibels of 16-bit interleaved samples of one channel; -160 for silence.
    static float averagePower(const qint16* samples, qsizetype frames, int channels, int channel);

private:
    MeteringRecorder(const QAudioDevice& device, const QAudioFormat& format, QObject* parent);
    void takeSamples();

    QAudioDevice m_device;
    QAudioFormat m_format;
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
    bool m_meteringEnabled = false;
    QByteArray m_pending; // samples read since the last meter update
    float m_averagePower = -160.0f;
};
