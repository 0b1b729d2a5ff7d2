/*
 * Replays a speech-format WAV file as an AudioInput. A precise timer fires every 20 ms divided by
 * the speed. Each tick emits whole 20 ms blocks up to what the elapsed clock times the speed says
 * is due. Once all bytes are out, the timer stops and ended is sent.
 */
#include "platform/audio/WavFileInput.h"

namespace {
constexpr int kBlockMs = 20;
}

WavFileInput::WavFileInput(const QString& path, double speed, QObject* parent)
    : AudioInput(parent),
      m_speed(speed > 0 ? speed : 1.0)
{
    m_contents = WavFile::read(path, &m_error);
    // A readable file in another format is dropped too, so isAvailable is false and error says
    // why.
    if (m_contents && !WavFile::isSpeechFormat(m_contents->format)) {
        m_error = QStringLiteral("not 16 kHz mono 16-bit");
        m_contents.reset();
    }
    m_timer.setTimerType(Qt::PreciseTimer);
    // At speed 4 the timer fires every 5 ms; the interval never goes below 1 ms.
    m_timer.setInterval(std::max(1, static_cast<int>(kBlockMs / m_speed)));
    connect(&m_timer, &QTimer::timeout, this, &WavFileInput::deliver);
}

bool WavFileInput::start()
{
    if (!m_contents || m_timer.isActive())
        return false;
    m_position = 0;
    m_clock.start();
    m_timer.start();
    return true;
}

void WavFileInput::stop() { m_timer.stop(); }

void WavFileInput::deliver()
{
    const QByteArray& pcm = m_contents->pcm;
    const qint64 playedUs = static_cast<qint64>(m_clock.nsecsElapsed() / 1000 * m_speed);
    qsizetype due = std::min<qsizetype>(m_contents->format.bytesForDuration(playedUs), pcm.size());
    // Kept even, so only whole 16-bit samples are ever due.
    due -= due % 2;
    // Whole 20 ms blocks, as a capture device hands them over; the last one may be short.
    const qsizetype block = m_contents->format.bytesForDuration(kBlockMs * 1000);
    // A block is 640 bytes at 16 kHz mono 16-bit, and a short tail goes out once the whole file is
    // due. The timer is checked on each round, so a samplesReady handler that calls stop ends
    // delivery at once.
    while (m_timer.isActive() && (due - m_position >= block || (due == pcm.size() && m_position < due))) {
        const qsizetype n = std::min(block, pcm.size() - m_position);
        const QByteArray chunk = pcm.mid(m_position, n);
        m_position += n;
        emit samplesReady(chunk);
    }
    if (m_timer.isActive() && m_position >= pcm.size()) {
        m_timer.stop();
        emit ended();
    }
}
