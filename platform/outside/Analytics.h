#pragma once
#include <QString>
#include <memory>
#include <vector>

// The analytics client: trackers by tracking id; the first one made becomes the default tracker.
// Event hits are counted and sent to the host of the setting "AnalyticsHost", if any.
class AnalyticsTracker {
public:
    explicit AnalyticsTracker(QString trackingId) : m_trackingId(std::move(trackingId)) {}
    const QString& trackingId() const { return m_trackingId; }
    void sendEvent(const QString& category, const QString& action, const QString& label);
    qint64 sentEvents() const { return m_sentEvents; }

private:
    QString m_trackingId;
    qint64 m_sentEvents = 0;
};

class Analytics {
public:
    // An id that is empty after trimming makes no tracker (nullptr).
    static AnalyticsTracker* trackerWithTrackingId(const QString& trackingId);
    static AnalyticsTracker* defaultTracker();
    static void resetForTesting();
};
