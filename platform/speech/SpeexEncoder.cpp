/*
 * Encodes 16-bit mono PCM as Speex wideband, one frame of 320 samples at a time. Each frame is
 * written as a length byte followed by its encoded bytes. encode appends its input to m_partial
 * and encodes every whole frame, keeping the remainder for the next call. flush pads the remainder
 * with silence to one last frame. The encoder state and the SpeexBits are created in the
 * constructor and released in the destructor.
 */
#include "platform/speech/SpeexEncoder.h"

#include <speex/speex.h>

#include <array>
#include <cstring>

SpeexEncoder::SpeexEncoder(int quality)
{
    m_state = speex_encoder_init(speex_lib_get_mode(SPEEX_MODEID_WB));
    speex_encoder_ctl(m_state, SPEEX_SET_QUALITY, &quality);
    // Complexity 3 of Speex's 0…10 scale trades some quality for less CPU per frame.
    int complexity = 3;
    speex_encoder_ctl(m_state, SPEEX_SET_COMPLEXITY, &complexity);
    auto* bits = new SpeexBits;
    speex_bits_init(bits);
    m_bits = bits;
}

SpeexEncoder::~SpeexEncoder()
{
    auto* bits = static_cast<SpeexBits*>(m_bits);
    speex_bits_destroy(bits);
    delete bits;
    speex_encoder_destroy(m_state);
}

void SpeexEncoder::encodeFrame(const qint16* frame, QByteArray& out)
{
    auto* bits = static_cast<SpeexBits*>(m_bits);
    std::array<spx_int16_t, kFrameSamples> samples;
    // Copied into an array of spx_int16_t, so that speex_encode_int gets its own sample type and
    // an aligned buffer whatever the input's alignment.
    std::memcpy(samples.data(), frame, sizeof(samples));
    // The bits are reset for every frame, so each block holds exactly one frame.
    speex_bits_reset(bits);
    speex_encode_int(m_state, samples.data(), bits);
    std::array<char, 256> bytes;
    // A wideband frame is at most about 110 bytes, well within the one-byte length.
    const int n = speex_bits_write(bits, bytes.data(), 255);
    out.append(static_cast<char>(n));
    out.append(bytes.data(), n);
}

QByteArray SpeexEncoder::encode(const QByteArray& pcm)
{
    m_partial += pcm;
    constexpr qsizetype frameBytes = kFrameSamples * 2;
    // For example, 1000 bytes give one frame of 640 bytes and leave 360 bytes waiting in
    // m_partial.
    const qsizetype whole = m_partial.size() / frameBytes;
    QByteArray out;
    out.reserve(whole * 80);
    for (qsizetype i = 0; i < whole; ++i)
        encodeFrame(reinterpret_cast<const qint16*>(m_partial.constData() + i * frameBytes), out);
    m_partial.remove(0, whole * frameBytes);
    return out;
}

QByteArray SpeexEncoder::flush()
{
    // Fewer than two bytes hold no whole sample, so nothing is emitted.
    if (m_partial.size() < 2)
        return {};
    QByteArray frame(kFrameSamples * 2, '\0');
    // An odd trailing byte is dropped; the rest of the frame stays zero, which is silence.
    std::memcpy(frame.data(), m_partial.constData(), m_partial.size() - m_partial.size() % 2);
    m_partial.clear();
    QByteArray out;
    encodeFrame(reinterpret_cast<const qint16*>(frame.constData()), out);
    return out;
}

QByteArray SpeexEncoder::encodeAll(const QByteArray& pcm, int quality)
{
    SpeexEncoder encoder(quality);
    return encoder.encode(pcm) + encoder.flush();
}
