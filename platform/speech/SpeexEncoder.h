#pragma once
#include <QByteArray>

// Speex wideband (16 kHz) encoder producing the header-byte framing the recognition service takes:
// each 20 ms frame is one block, a byte holding the block's length followed by the frame's bytes.
class SpeexEncoder {
public:
    static constexpr int kFrameSamples = 320;

    explicit SpeexEncoder(int quality = 8);
    ~SpeexEncoder();
    SpeexEncoder(const SpeexEncoder&) = delete;
    SpeexEncoder& operator=(const SpeexEncoder&) = delete;

    // Encodes 16-bit mono samples; a partial frame waits for more.
    QByteArray encode(const QByteArray& pcm);
    // Encodes what is left, padded with silence to a whole frame.
    QByteArray flush();
    // Everything at once.
    static QByteArray encodeAll(const QByteArray& pcm, int quality = 8);

private:
    void encodeFrame(const qint16* frame, QByteArray& out);

    void* m_state = nullptr;
    void* m_bits = nullptr; // SpeexBits
    QByteArray m_partial;
};
