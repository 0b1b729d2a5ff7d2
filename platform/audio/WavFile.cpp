/*
 * Parses RIFF/WAVE bytes by walking the chunks after the 12-byte header. A 'fmt ' chunk sets the
 * format, and the first 'data' chunk after it ends the walk with its whole frames. Other chunks
 * are skipped, each padded to an even size. read bounds the file through BoundedFile before
 * parsing. Every failure goes through fail, which sets the reason only when a pointer was given.
 */
#include "platform/audio/WavFile.h"

#include "platform/BoundedFile.h"

#include <QtEndian>

namespace WavFile {
namespace {
quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }

std::optional<Contents> fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}
}

QAudioFormat speechFormat()
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

bool isSpeechFormat(const QAudioFormat& format)
{
    return format.sampleRate() == 16000 && format.channelCount() == 1 && format.sampleFormat() == QAudioFormat::Int16;
}

std::optional<Contents> parse(const QByteArray& bytes, QString* error)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return fail(error, QStringLiteral("not a RIFF/WAVE file"));
    Contents contents;
    bool haveFormat = false;
    qsizetype pos = 12;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = u32(bytes.constData() + pos + 4);
        const qsizetype body = pos + 8;
        // Only a data chunk may claim more bytes than remain; any other such chunk fails the
        // parse.
        if (size > static_cast<quint64>(bytes.size() - body)) {
            // Writers that stream leave the data size open (0 or 0xFFFFFFFF): take what is there.
            if (id != "data")
                return fail(error, QStringLiteral("truncated chunk"));
        }
        // The smaller of the claimed and remaining sizes: a data chunk claiming 0xFFFFFFFF with
        // 100 bytes left yields 100.
        const qsizetype available = std::min<qsizetype>(size, bytes.size() - body);
        if (id == "fmt ") {
            if (available < 16)
                return fail(error, QStringLiteral("short format chunk"));
            const char* f = bytes.constData() + body;
            quint16 tag = u16(f);
            const quint16 channels = u16(f + 2);
            const quint32 rate = u32(f + 4);
            const quint16 bits = u16(f + 14);
            if (tag == 0xFFFE && available >= 26) // WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes
                tag = u16(f + 24);
            if (tag != 1)
                return fail(error, QStringLiteral("not linear PCM"));
            // The 384000 cap also keeps the rate within int for the cast below.
            if (channels == 0 || rate == 0 || rate > 384000)
                return fail(error, QStringLiteral("bad channel count or sample rate"));
            contents.format.setSampleRate(static_cast<int>(rate));
            contents.format.setChannelCount(channels);
            if (bits == 8)
                contents.format.setSampleFormat(QAudioFormat::UInt8);
            else if (bits == 16)
                contents.format.setSampleFormat(QAudioFormat::Int16);
            else if (bits == 32)
                contents.format.setSampleFormat(QAudioFormat::Int32);
            else
                return fail(error, QStringLiteral("unsupported sample size"));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return fail(error, QStringLiteral("data before format"));
            // The pcm is cut to whole frames: 1001 bytes of 16-bit stereo, with 4-byte frames,
            // keep 1000.
            const int frame = contents.format.bytesPerFrame();
            contents.pcm = bytes.mid(body, available - available % frame);
            return contents;
        }
        // The next chunk starts after the body, plus one pad byte when the size is odd: a 13-byte
        // chunk at 12 puts the next at 12+8+13+1 = 34.
        pos = body + available + (available & 1);
    }
    // The walk also ends when fewer than 8 bytes are left for a chunk header.
    return fail(error, haveFormat ? QStringLiteral("no data chunk") : QStringLiteral("no format chunk"));
}

std::optional<Contents> read(const QString& path, QString* error)
{
    const std::optional<QByteArray> bytes = BoundedFile::read(path, kMaxFileBytes, error);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes, error);
}

}
