#include "platform/ReplyLimits.h"

#include <QNetworkReply>

#include <algorithm>
#include <utility>

ReplyLimits::ReplyLimits(QNetworkReply* reply, qint64 maxBytes, int deadlineMs)
    : QObject(reply),
      m_reply(reply),
      m_maxBytes(maxBytes)
{
    // A bounded buffer makes the network layer wait for each read instead of piling up what the peer sends. The
    // network layer takes the size only once the request has started, on a later turn.
    QMetaObject::invokeMethod(
        this, [this] { m_reply->setReadBufferSize(kChunkBytes); }, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        bool ok = false;
        const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (!ok)
            return;
        check(announced);
        // The whole body in one allocation, when its size is known and within the limit.
        if (m_breach == Breach::None && announced > m_body.size())
            m_body.reserve(announced);
    });
    connect(reply, &QNetworkReply::readyRead, this, &ReplyLimits::readAvailable);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { abortFor(Breach::DeadlineExceeded); });
    connect(reply, &QNetworkReply::finished, this, [this] {
        readAvailable();
        m_finished = true;
        m_deadline.stop();
    });
    m_deadline.start(deadlineMs);
}

void ReplyLimits::askForIdentityEncoding(QNetworkRequest& request)
{
    request.setRawHeader("Accept-Encoding", "identity");
}

ReplyLimits* ReplyLimits::of(const QNetworkReply* reply)
{
    return reply ? reply->findChild<ReplyLimits*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

const QByteArray& ReplyLimits::body()
{
    readAvailable();
    return m_body;
}

QByteArray ReplyLimits::takeBody()
{
    readAvailable();
    return std::exchange(m_body, QByteArray());
}

void ReplyLimits::readAvailable()
{
    // Read straight into the body, no piece copied on the way: each temporary buffer is memory the allocator may
    // hand back to the system and fault in again on the next reply. Once too large, nothing more is read: the
    // network layer stops at the full buffer until the abort lands.
    while (m_breach != Breach::TooLarge && m_reply->isOpen()) {
        const qint64 available = std::min(m_reply->bytesAvailable(), kChunkBytes);
        if (available <= 0)
            return;
        const qsizetype start = m_body.size();
        check(start + available);
        if (m_breach == Breach::TooLarge) {
            m_body = QByteArray();
            return;
        }
        m_body.resize(start + available);
        const qint64 read = m_reply->read(m_body.data() + start, available);
        m_body.truncate(start + std::max<qint64>(read, 0));
        if (read <= 0)
            return;
    }
}

void ReplyLimits::check(qint64 bytes)
{
    if (bytes > m_maxBytes)
        abortFor(Breach::TooLarge);
}

void ReplyLimits::abortFor(Breach breach)
{
    if (m_breach != Breach::None)
        return;
    // A body found too large once everything arrived is still too large; a deadline after the end is no breach.
    if (breach != Breach::TooLarge && (m_finished || m_reply->isFinished()))
        return;
    m_breach = breach;
    m_deadline.stop();
    // On the next turn: aborting from inside the reply's own signals upsets its bookkeeping.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_finished && !m_reply->isFinished())
                m_reply->abort();
        },
        Qt::QueuedConnection);
}
