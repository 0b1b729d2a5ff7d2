#pragma once
#include <QObject>
#include <QTimer>

class QNetworkReply;

// Bounds one network reply: its size, decided from the Content-Length header when there is one and otherwise as
// the bytes arrive, and the whole request's duration (the transfer time-out alone restarts on every byte).
// A breach aborts the reply, which then finishes with an error; breach() tells why. A reply that finished before
// its size was seen is not aborted: its reader checks the size it collected as well. A child of the reply.
class ReplyLimits : public QObject {
    Q_OBJECT
public:
    enum class Breach { None, TooLarge, DeadlineExceeded };

    ReplyLimits(QNetworkReply* reply, qint64 maxBytes, int deadlineMs);
    Breach breach() const { return m_breach; }

    // The limits attached to a reply; null when it has none.
    static const ReplyLimits* of(const QNetworkReply* reply);

private:
    void check(qint64 bytes);
    void abortFor(Breach breach);

    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    QTimer m_deadline;
    Breach m_breach = Breach::None;
    bool m_finished = false;
};
