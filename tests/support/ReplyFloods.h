#pragma once
#include "support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>

// Replies larger than a client's limit that announce no length, as a broken or hostile service sends them.
namespace ReplyFloods {
struct Flood {
    const char* how;
    LoopbackHttpServer::Response response;
};
// `start`, then filler up to `bytes` in all: chunked, close-delimited, and as a gzip stream (stored blocks, as
// large compressed as inflated) that never ends.
QList<Flood> unannounced(const QByteArray& start, qint64 bytes);
// A complete gzip stream of `start` followed by `inflatedBytes` of one letter: a few kilobytes on the wire.
QByteArray gzipBomb(const QByteArray& start, qint64 inflatedBytes);
// How far past the limit a peer may get before the client stops it: what the sockets on both ends buffer.
constexpr qint64 kInFlightBytes = 24LL * 1024 * 1024;
}
