#pragma once
#include <QByteArray>
#include <QObject>
#include <QTimer>

class QNetworkReply;
class QNetworkRequest;

// Bounds one network reply and reads its body: the size, decided from the Content-Length header when there is one
// and otherwise by counting the body's bytes as they arrive (however they come: chunked, close-delimited), and the
// whole request's duration (the transfer time-out alone restarts on every byte). The reply's own buffer is kept
// small and drained into body() as data comes, so memory stays within the limit and a chunk whatever the peer
// sends. A breach aborts the reply, which then finishes with an error; breach() tells why. A child of the reply;
// make it right after the request, before anything else reads the reply.
class ReplyLimits : public QObject {
    Q_OBJECT
public:
    enum class Breach { None, TooLarge, DeadlineExceeded };

    // The most the reply's own buffer holds between two reads.
    static constexpr qint64 kChunkBytes = 64 * 1024;

    // Asks for the body as it is, uncompressed: then the bytes counted are the bytes that arrive. Qt's own
    // decompression stalls on a highly compressed body once the reply's buffer is bounded. A server that compresses
    // all the same delivers bytes its reader cannot read, which fails the request clearly.
    static void askForIdentityEncoding(QNetworkRequest& request);

    ReplyLimits(QNetworkReply* reply, qint64 maxBytes, int deadlineMs);
    Breach breach() const { return m_breach; }
    // The body received so far, at most maxBytes; empty once the limit was passed. Reads what is waiting first.
    const QByteArray& body();
    // The same, handed over: the limits keep nothing of it.
    QByteArray takeBody();

    // The limits attached to a reply; null when it has none.
    static ReplyLimits* of(const QNetworkReply* reply);

private:
    void readAvailable();
    void check(qint64 bytes);
    void abortFor(Breach breach);

    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    QTimer m_deadline;
    QByteArray m_body;
    Breach m_breach = Breach::None;
    bool m_finished = false;
};
