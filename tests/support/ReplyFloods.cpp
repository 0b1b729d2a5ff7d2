/*
 * Builds HTTP responses and gzip data for tests of size limits. unannounced wraps one start and
 * filler three ways through flood, leaving LoopbackHttpServer to repeat the filler until the total
 * is reached. gzipBomb compresses a long run of one letter inside a gzip header and trailer.
 */
#include "support/ReplyFloods.h"

#include <QtEndian>

#include <array>

namespace {
quint32 crc32(const QByteArray& bytes)
{
    // The standard CRC-32 table, built once; the gzip trailer needs this checksum of the inflated
    // data.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

const QByteArray kGzipHeader("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);

// One deflate block holding `bytes` as they are (at most 65535), not the last.
QByteArray storedBlock(const QByteArray& bytes)
{
    const auto length = static_cast<quint16>(bytes.size());
    // A stored block's header is five bytes: a zero first byte, marking the block as stored and
    // not final, then the length and its ones' complement, little-endian.
    QByteArray block(5, '\0');
    qToLittleEndian<quint16>(length, block.data() + 1);
    qToLittleEndian<quint16>(static_cast<quint16>(~length), block.data() + 3);
    return block + bytes;
}

LoopbackHttpServer::Response flood(const QByteArray& start, const QByteArray& filler, qint64 bytes)
{
    LoopbackHttpServer::Response r;
    r.body = start;
    r.flood = filler;
    r.floodBytes = bytes - start.size();
    return r;
}
}

namespace ReplyFloods {
QList<Flood> unannounced(const QByteArray& start, qint64 bytes)
{
    const QByteArray filler(64 * 1024, 'a');
    Flood chunked{"chunked", flood(start, filler, bytes)};
    chunked.response.chunked = true;
    Flood closeDelimited{"close-delimited", flood(start, filler, bytes)};
    closeDelimited.response.contentLength = -1;
    // Filler blocks hold 65535 bytes, the most a stored block can carry. None is final, so the
    // stream never ends.
    Flood gzip{"gzip, chunked", flood(kGzipHeader + storedBlock(start), storedBlock(filler.left(65535)), bytes)};
    gzip.response.chunked = true;
    gzip.response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    return {chunked, closeDelimited, gzip};
}

QByteArray gzipBomb(const QByteArray& start, qint64 inflatedBytes)
{
    const QByteArray inflated = start + QByteArray(inflatedBytes - start.size(), 'a');
    // qCompress gives a 4-byte size, then a zlib stream: a 2-byte header, the deflate data, a 4-byte checksum.
    const QByteArray zlib = qCompress(inflated, 9);
    // Example: a 100-byte qCompress result keeps bytes 6 to 95, which are the 90 bytes of deflate
    // data.
    QByteArray gzip = kGzipHeader + zlib.mid(6, zlib.size() - 10);
    QByteArray trailer(8, '\0');
    qToLittleEndian<quint32>(crc32(inflated), trailer.data());
    // The gzip trailer is the CRC-32 followed by the length cut to 32 bits, both little-endian.
    qToLittleEndian<quint32>(static_cast<quint32>(inflated.size()), trailer.data() + 4);
    return gzip + trailer;
}
}
