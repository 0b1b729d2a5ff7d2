/*
 * Measures the default microphone. make picks a format the device takes. record starts a
 * QAudioSource whose bytes takeSamples queues while metering is on. updateMeters turns the queued
 * bytes into one decibel reading of channel 0 and empties the queue. stop drops the queue and sets
 * the reading back to silence.
 */
#include "platform/audio/MeteringRecorder.h"

#include "platform/Log.h"

#include <QAudioSource>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>

namespace {
// The floor of the meter: returned for silence, no frames or an invalid channel, and the reading
// after stop.
constexpr float kSilence = -160.0f;
}

std::unique_ptr<MeteringRecorder> MeteringRecorder::make(int sampleRate, int channels, QObject* parent)
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return nullptr;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    // A device that cannot take the asked format is metered in 16-bit samples at its own rate and channels.
    if (!device.isFormatSupported(format)) {
        const QAudioFormat preferred = device.preferredFormat();
        format.setSampleRate(preferred.sampleRate());
        format.setChannelCount(std::max(1, preferred.channelCount()));
        if (!device.isFormatSupported(format))
            return nullptr;
    }
    return std::unique_ptr<MeteringRecorder>(new MeteringRecorder(device, format, parent));
}

MeteringRecorder::MeteringRecorder(const QAudioDevice& device, const QAudioFormat& format, QObject* parent)
    : QObject(parent),
      m_device(device),
      m_format(format)
{}

MeteringRecorder::~MeteringRecorder() { stop(); }

bool MeteringRecorder::prepareToRecord()
{
    // The source is made once, owned by this object, and kept across stop and record.
    if (!m_source)
        m_source = new QAudioSource(m_device, m_format, this);
    return true;
}

bool MeteringRecorder::record()
{
    // Already recording: a second call starts nothing and still answers true.
    if (m_io)
        return true;
    prepareToRecord();
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError) {
        qCWarning(lcPlatform) << "the level meter's recorder failed to start:" << m_source->error();
        m_io = nullptr;
        return false;
    }
    connect(m_io, &QIODevice::readyRead, this, &MeteringRecorder::takeSamples);
    return true;
}

void MeteringRecorder::stop()
{
    if (!m_source)
        return;
    // Disconnects readyRead, so no samples are queued after stop.
    if (m_io)
        m_io->disconnect(this);
    m_io = nullptr;
    m_source->stop();
    m_pending.clear();
    m_averagePower = kSilence;
}

void MeteringRecorder::takeSamples()
{
    if (!m_io)
        return;
    const QByteArray pcm = m_io->readAll();
    if (m_meteringEnabled)
        m_pending.append(pcm);
}

void MeteringRecorder::updateMeters()
{
    if (!m_meteringEnabled || !m_io)
        return;
    const int channels = std::max(1, m_format.channelCount());
    // Only whole frames count: 10 pending bytes with 4 channels make 1 frame of 8 bytes, and the
    // leftover 2 bytes are cleared with the rest.
    const qsizetype frames = m_pending.size() / qsizetype(sizeof(qint16) * channels);
    // No new samples since the last update: the reading stays.
    if (frames == 0)
        return;
    // Only channel 0 is measured; averagePowerForChannel gives this same value for any valid
    // channel.
    m_averagePower =
        averagePower(reinterpret_cast<const qint16*>(m_pending.constData()), frames, channels, /*channel*/ 0);
    m_pending.clear();
}

float MeteringRecorder::averagePowerForChannel(int channel) const
{
    return channel >= 0 && channel < m_format.channelCount() ? m_averagePower : kSilence;
}

float MeteringRecorder::averagePower(const qint16* samples, qsizetype frames, int channels, int channel)
{
    if (frames <= 0 || channels <= 0 || channel < 0 || channel >= channels)
        return kSilence;
    double sum = 0.0;
    for (qsizetype i = 0; i < frames; ++i) {
        // Scaled to -1..1: a sample of 16384 becomes 0.5, whose square is 0.25.
        const double sample = samples[i * channels + channel] / 32768.0;
        sum += sample * sample;
    }
    const double meanSquare = sum / double(frames);
    if (meanSquare <= 0.0)
        return kSilence;
    // Power is 10·log10 of the mean square, so samples all at 16384 give about -6.0 dB; the result
    // is held within -160..0.
    return float(std::clamp(10.0 * std::log10(meanSquare), double(kSilence), 0.0));
}
