#pragma once
#include "platform/audio/AudioInput.h"
#include "platform/audio/WavFile.h"

#include <QElapsedTimer>
#include <QTimer>
#include <optional>

// A WAV file (16 kHz, mono, 16-bit) delivered as a microphone would deliver it: in 20 ms blocks at the pace of
// its own clock, `speed` times faster than real time. The end of the file ends the input.
class WavFileInput : public AudioInput {
    Q_OBJECT
public:
    explicit WavFileInput(const QString& path, double speed = 1.0, QObject* parent = nullptr);

    bool start() override;
    void stop() override;
    bool isAvailable() const override { return m_contents.has_value(); }
    const QString& error() const { return m_error; }

private:
    void deliver();

    std::optional<WavFile::Contents> m_contents;
    QString m_error;
    double m_speed;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qsizetype m_position = 0;
};
