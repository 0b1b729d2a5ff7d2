#pragma once
// Shared by the speech client and the recognizer tests: spoken WAV files made by espeak-ng and sox,
// a Speex decoder standing in for the service, and a recognition server on 127.0.0.1.
#include "support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <speex/speex.h>

namespace SpeechFixtures {

inline bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// espeak-ng speaks `text` into a 16 kHz mono 16-bit WAV file, followed by `silenceSeconds` of silence.
inline QString spokenWav(const QString& folder, const QString& name, const QString& text, double silenceSeconds = 0.0)
{
    const QString raw = folder + QStringLiteral("/") + name + QStringLiteral("-raw.wav");
    const QString out = folder + QStringLiteral("/") + name + QStringLiteral(".wav");
    if (!run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), raw, text}))
        return {};
    QStringList sox{raw,
                    QStringLiteral("-r"),
                    QStringLiteral("16000"),
                    QStringLiteral("-c"),
                    QStringLiteral("1"),
                    QStringLiteral("-b"),
                    QStringLiteral("16"),
                    QStringLiteral("-e"),
                    QStringLiteral("signed-integer"),
                    out};
    if (silenceSeconds > 0)
        sox << QStringLiteral("pad") << QStringLiteral("0") << QString::number(silenceSeconds);
    return run(QStringLiteral("sox"), sox) ? out : QString();
}

// Decodes header-byte Speex wideband blocks as the service would: the number of samples, or -1 when malformed.
inline qsizetype decodedSamples(const QByteArray& blocks)
{
    void* decoder = speex_decoder_init(speex_lib_get_mode(SPEEX_MODEID_WB));
    SpeexBits bits;
    speex_bits_init(&bits);
    qsizetype samples = 0;
    qsizetype pos = 0;
    spx_int16_t frame[320];
    while (pos < blocks.size()) {
        const int length = static_cast<unsigned char>(blocks[pos]);
        if (length == 0 || pos + 1 + length > blocks.size()) {
            samples = -1;
            break;
        }
        speex_bits_read_from(&bits, const_cast<char*>(blocks.constData() + pos + 1), length);
        if (speex_decode_int(decoder, &bits, frame) != 0) {
            samples = -1;
            break;
        }
        samples += 320;
        pos += 1 + length;
    }
    speex_bits_destroy(&bits);
    speex_decoder_destroy(decoder);
    return samples;
}

// What the recognition server saw in one request.
struct Received {
    QJsonObject config;
    qsizetype samples = -2; // decoded from the audio; -1 when the audio did not decode
};

inline Received readRequest(const LoopbackHttpServer::Request& request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    Received received;
    received.config = body.value(QStringLiteral("config")).toObject();
    const QByteArray audio = QByteArray::fromBase64(
        body.value(QStringLiteral("audio")).toObject().value(QStringLiteral("content")).toString().toLatin1());
    received.samples = decodedSamples(audio);
    return received;
}

inline LoopbackHttpServer::Response transcriptReply(const QString& transcript)
{
    LoopbackHttpServer::Response response;
    response.body =
        QStringLiteral(
            R"({"results":[{"alternatives":[{"transcript":"%1","confidence":0.93},{"transcript":"other","confidence":0.2}]}]})")
            .arg(transcript)
            .toUtf8();
    return response;
}

// Samples a WAV file holds once it is sent: whole 20 ms frames.
inline qsizetype framedSamples(qsizetype samples) { return (samples + 319) / 320 * 320; }

}
