#pragma once
#include <QByteArray>
#include <QObject>

// A source of dictation audio: 16 kHz, mono, 16-bit samples. The microphone is one; a WAV file stands in for it
// in tests and for trying dictation without a microphone.
class AudioInput : public QObject {
    Q_OBJECT
public:
    enum class Failure { NoDevice, StartFailed, DeviceFailed };
    using QObject::QObject;

    // Starts delivering samples; false when recording cannot begin (failed() is not sent then).
    virtual bool start() = 0;
    // Stops at once; nothing is delivered afterwards.
    virtual void stop() = 0;
    // Whether the chain can be built at all (a device or a readable file of the right format).
    virtual bool isAvailable() const = 0;

signals:
    void samplesReady(const QByteArray& pcm);
    void ended();                             // the source has nothing more (the end of a file)
    void failed(AudioInput::Failure failure); // while recording
};
