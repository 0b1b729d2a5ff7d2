/*
 * Records the default microphone in the speech format. start builds a QAudioSource, passes each
 * non-empty read on as samplesReady, and turns a stop with an error into failed. stop tears the
 * source down and also runs on destruction.
 */
#include "platform/audio/MicrophoneInput.h"

#include "platform/Log.h"
#include "platform/audio/WavFile.h"

#include <QAudioSource>
#include <QMediaDevices>

MicrophoneInput::MicrophoneInput(QObject* parent) : AudioInput(parent), m_device(QMediaDevices::defaultAudioInput()) {}

MicrophoneInput::~MicrophoneInput() { stop(); }

bool MicrophoneInput::isAvailable() const
{
    return !m_device.isNull() && m_device.isFormatSupported(WavFile::speechFormat());
}

bool MicrophoneInput::start()
{
    // Refuses an unusable device, and refuses a second start while a source exists.
    if (!isAvailable() || m_source)
        return false;
    m_source = new QAudioSource(m_device, WavFile::speechFormat(), this);
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError) {
        qCWarning(lcPlatform) << "microphone failed to start:" << m_source->error();
        stop();
        return false;
    }
    connect(m_io, &QIODevice::readyRead, this, [this] {
        const QByteArray pcm = m_io->readAll();
        if (!pcm.isEmpty())
            emit samplesReady(pcm);
    });
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError) {
            qCWarning(lcPlatform) << "microphone failed while recording:" << m_source->error();
            stop();
            emit failed(Failure::DeviceFailed);
        }
    });
    return true;
}

void MicrophoneInput::stop()
{
    if (!m_source)
        return;
    // Fields are cleared first, so a later start can build a new source. Deletion is deferred
    // because stop may run inside the source's own stateChanged handler.
    QAudioSource* source = m_source;
    m_source = nullptr;
    m_io = nullptr;
    source->disconnect(this);
    source->stop();
    source->deleteLater();
}
