#pragma once
#include <QList>
#include <QObject>
#include <QString>

// Problems the user must hear of, from layers that cannot show anything themselves: each topic once per run.
// Whoever shows alerts takes them as they come; notices posted before anyone listens wait for the first taker.
class UserNotices : public QObject {
    Q_OBJECT
public:
    struct Notice {
        QString messageKey; // a key of the string table; its text may hold %1 for the detail
        QString detail;     // why, as the failing part said it; never a key or the user's text
    };

    static UserNotices& shared();
    static void resetForTesting();

    // Posts a notice unless one of the same topic was posted before in this run.
    void post(const QString& topic, const QString& messageKey, const QString& detail = {});
    // The notices not yet taken, oldest first; taking them empties the queue.
    QList<Notice> takePending();
    bool wasPosted(const QString& topic) const { return m_topics.contains(topic); }

signals:
    void posted();

private:
    QStringList m_topics;
    QList<Notice> m_pending;
};
