#pragma once
#include "platform/audio/AudioInput.h"

#include <QAudioDevice>

class QAudioSource;
class QIODevice;

// The default audio input through Qt Multimedia, at 16 kHz, mono, 16-bit.
class MicrophoneInput : public AudioInput {
    Q_OBJECT
public:
    explicit MicrophoneInput(QObject* parent = nullptr);
    ~MicrophoneInput() override;

    bool start() override;
    void stop() override;
    bool isAvailable() const override;

private:
    QAudioDevice m_device;
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
};
