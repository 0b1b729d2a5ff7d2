/*
 * Feeds queued PCM to an output on a 10 ms precise timer. Each pump writes as many whole frames as
 * the sink has room for. Without a usable sink, it takes as many as the elapsed clock says a
 * device would have played. append opens the sink on the first samples. endOfInput lets pump call
 * finish once the queue and the sink's buffer are empty. stop and finish both set m_done, after
 * which pump does nothing.
 */
#include "platform/audio/PcmPlayer.h"

#include "platform/Log.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

namespace {
constexpr int kTickMs = 10;
}

PcmPlayer::PcmPlayer(const QAudioFormat& format, QObject* parent) : QObject(parent), m_format(format)
{
    m_timer.setInterval(kTickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PcmPlayer::pump);
}

PcmPlayer::~PcmPlayer()
{
    if (m_sink)
        m_sink->stop();
}

bool PcmPlayer::hasOutputDevice() { return !QMediaDevices::defaultAudioOutput().isNull(); }

void PcmPlayer::openSink()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // No device or an unsupported format leaves m_sink null, so pump runs the null sink.
    if (device.isNull() || !device.isFormatSupported(m_format))
        return;
    m_sink = new QAudioSink(device, m_format, this);
    m_io = m_sink->start();
    if (!m_io || m_sink->error() != QAudio::NoError) {
        qCWarning(lcPlatform) << "audio output failed to open; playing into the null sink";
        m_sink->deleteLater();
        m_sink = nullptr;
        m_io = nullptr;
    }
}

void PcmPlayer::append(const QByteArray& pcm)
{
    if (m_done || pcm.isEmpty())
        return;
    m_pending += pcm;
    if (!m_active) {
        m_active = true;
        openSink();
        m_clock.start();
        m_timer.start();
        // The first frame goes out on the next turn of the event loop, never inside the caller.
        QTimer::singleShot(0, this, &PcmPlayer::pump);
    }
}

void PcmPlayer::endOfInput()
{
    if (m_done)
        return;
    m_inputEnded = true;
    if (!m_active) {
        // Nothing was ever queued: finishing is immediate, but still not inside the caller.
        m_active = true;
        m_timer.start();
    }
}

void PcmPlayer::stop()
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    m_pending.clear();
    if (m_sink)
        m_sink->stop();
}

void PcmPlayer::finish()
{
    m_done = true;
    m_timer.stop();
    if (m_sink)
        m_sink->stop();
    emit finished();
}

void PcmPlayer::pump()
{
    if (m_done || !m_active)
        return;
    qint64 written = 0;
    if (m_sink) {
        const qint64 room = m_sink->bytesFree();
        // Rounded down to whole frames: with 4-byte frames and 1002 bytes free, at most 1000 are
        // written.
        const qint64 chunk = std::min<qint64>(room - room % m_format.bytesPerFrame(), m_pending.size());
        if (chunk > 0)
            written = m_io->write(m_pending.constData(), chunk);
        // A failed device switches playback to the null sink mid-play, with its clock and count
        // restarted from zero.
        if (m_sink->error() == QAudio::IOError || m_sink->error() == QAudio::FatalError) {
            qCWarning(lcPlatform) << "audio output failed while playing";
            m_sink->deleteLater();
            m_sink = nullptr;
            m_io = nullptr;
            m_clock.start();
            m_consumed = 0;
        }
    } else {
        // The null sink takes what a device would have taken by now, one tick ahead as a device buffer is.
        const qint64 due = m_format.bytesForDuration(m_clock.nsecsElapsed() / 1000 + kTickMs * 1000) - m_consumed;
        // At 16 kHz mono 16-bit, 40 ms elapsed plus the 10 ms tick make 1600 bytes due; with 600
        // already taken, up to 1000 queued bytes are written.
        written = std::min<qint64>(std::max<qint64>(due, 0), m_pending.size());
        written -= written % m_format.bytesPerFrame();
        if (m_pending.isEmpty()) {
            m_clock.start(); // an underrun: the clock waits for new samples
            m_consumed = 0;
        } else {
            m_consumed += written;
        }
    }
    if (written > 0) {
        m_pending.remove(0, written);
        emit consumed(written);
        // A handler of consumed or started may call stop, so nothing more is done after it.
        if (m_done)
            return;
        if (!m_startedSent) {
            m_startedSent = true;
            emit started();
            if (m_done)
                return;
        }
    }
    if (m_inputEnded && m_pending.isEmpty()) {
        // With a sink, finish waits until its buffer is wholly free or it is no longer active, so
        // the last samples are heard before finished.
        const bool drained =
            !m_sink || m_sink->state() != QAudio::ActiveState || m_sink->bytesFree() == m_sink->bufferSize();
        if (drained)
            finish();
    }
}
