#include "platform/ReplyLimits.h"

#include <QNetworkReply>

#include <algorithm>

ReplyLimits::ReplyLimits(QNetworkReply* reply, qint64 maxBytes, int deadlineMs)
    : QObject(reply),
      m_reply(reply),
      m_maxBytes(maxBytes)
{
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        bool ok = false;
        const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok)
            check(announced);
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { check(std::max(received, total)); });
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { abortFor(Breach::DeadlineExceeded); });
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_finished = true;
        m_deadline.stop();
    });
    m_deadline.start(deadlineMs);
}

const ReplyLimits* ReplyLimits::of(const QNetworkReply* reply)
{
    return reply ? reply->findChild<ReplyLimits*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ReplyLimits::check(qint64 bytes)
{
    if (bytes > m_maxBytes)
        abortFor(Breach::TooLarge);
}

void ReplyLimits::abortFor(Breach breach)
{
    if (m_breach != Breach::None || m_finished || m_reply->isFinished())
        return;
    m_breach = breach;
    m_deadline.stop();
    // On the next turn: aborting from inside the reply's own signals upsets its bookkeeping.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_finished)
                m_reply->abort();
        },
        Qt::QueuedConnection);
}
