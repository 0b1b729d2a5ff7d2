/*
 * Keeps one tracker per trimmed tracking id for the run in a static list. Each event is counted,
 * logged, and sent through OutsideHit as query fields naming the id, the hit type "event", and the
 * category, action and label.
 */
#include "platform/outside/Analytics.h"

#include "platform/Log.h"
#include "platform/outside/OutsideHit.h"

namespace {
std::vector<std::unique_ptr<AnalyticsTracker>>& trackers()
{
    static std::vector<std::unique_ptr<AnalyticsTracker>> all;
    return all;
}
}

void AnalyticsTracker::sendEvent(const QString& category, const QString& action, const QString& label)
{
    ++m_sentEvents;
    qCInfo(lcPlatform) << "analytics event" << category << action;
    QUrlQuery fields;
    fields.addQueryItem(QStringLiteral("tid"), m_trackingId);
    fields.addQueryItem(QStringLiteral("t"), QStringLiteral("event"));
    fields.addQueryItem(QStringLiteral("ec"), category);
    fields.addQueryItem(QStringLiteral("ea"), action);
    fields.addQueryItem(QStringLiteral("el"), label);
    OutsideHit::send(QStringLiteral("AnalyticsHost"), QStringLiteral("collect"), fields);
}

AnalyticsTracker* Analytics::trackerWithTrackingId(const QString& trackingId)
{
    // Ids are compared trimmed, so " abc " and "abc" share one tracker; an id of only whitespace
    // gives null.
    const QString id = trackingId.trimmed();
    if (id.isEmpty())
        return nullptr;
    for (const auto& tracker : trackers())
        if (tracker->trackingId() == id)
            return tracker.get();
    trackers().push_back(std::make_unique<AnalyticsTracker>(id));
    return trackers().back().get();
}

// The default is the first tracker made, or null before any is made.
AnalyticsTracker* Analytics::defaultTracker() { return trackers().empty() ? nullptr : trackers().front().get(); }

void Analytics::resetForTesting() { trackers().clear(); }
