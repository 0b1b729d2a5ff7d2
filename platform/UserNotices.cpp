/*
 * Keeps one notice queue for the run, made on first use: post records the topic, logs, queues and
 * signals, skipping any topic seen before; takePending hands over the queue and leaves it empty.
 */
#include "platform/UserNotices.h"

#include "platform/Log.h"

#include <memory>

namespace {
std::unique_ptr<UserNotices>& instance()
{
    static std::unique_ptr<UserNotices> notices;
    return notices;
}
}

UserNotices& UserNotices::shared()
{
    if (!instance())
        instance() = std::make_unique<UserNotices>();
    return *instance();
}

// Drops the queue and its topics together; the next shared() call makes a fresh, empty one.
void UserNotices::resetForTesting() { instance().reset(); }

void UserNotices::post(const QString& topic, const QString& messageKey, const QString& detail)
{
    if (m_topics.contains(topic))
        return;
    m_topics << topic;
    qCWarning(lcPlatform).noquote() << "telling the user:" << messageKey << detail;
    m_pending.append({messageKey, detail});
    emit posted();
}

QList<UserNotices::Notice> UserNotices::takePending() { return std::exchange(m_pending, {}); }
