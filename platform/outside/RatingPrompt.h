#pragma once
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// Asks for a store rating once the app has been used enough. Counters live in the settings store;
// "Rate" opens the app's store page (Sharing::storeAppPageUrl), "Remind me later" waits the reminder time.
// The prompt stands over the app's window: one that falls due before the window is given waits for it.
class RatingPrompt {
public:
    static RatingPrompt& shared();

    void setAppStoreID(const QString& id) { m_appStoreID = id; }
    void setDaysUntilPrompt(double days) { m_daysUntilPrompt = days; }
    void setUsesUntilPrompt(int uses) { m_usesUntilPrompt = uses; }
    void setSignificantEventsUntilPrompt(int events) { m_eventsUntilPrompt = events; }
    void setTimeBeforeReminding(double days) { m_daysBeforeReminding = days; }
    void setDebug(bool debug) { m_debug = debug; }

    void appLaunched(bool canPromptForRating);
    void appEnteredForeground(bool canPromptForRating);
    void userDidSignificantEvent(bool canPromptForRating);

    // The user's answers to the prompt.
    void rate();
    void remindLater();
    void decline();

    bool isDue() const;
    qint64 uses() const;
    qint64 significantEvents() const;
    QString appStoreID() const { return m_appStoreID; }
    // The window the prompt is shown over, centred on it.
    void setWindow(QWidget* window);
    QWidget* window() const { return m_window; }

    // Whether "Rate" has a store page to open; without one the prompt never shows.
    bool hasStoreLink() const;
    QUrl storeReviewUrl() const;

    // Shows the prompt; tests replace it to see when it would appear.
    void setPresenter(std::function<void()> presenter) { m_presenter = std::move(presenter); }
    static void resetForTesting();

private:
    RatingPrompt() = default;
    void countUse();
    void promptIfDue(bool canPrompt);
    void showDialog();
    QDateTime now() const { return QDateTime::currentDateTimeUtc(); }

    QString m_appStoreID;
    double m_daysUntilPrompt = 30;
    int m_usesUntilPrompt = 20;
    int m_eventsUntilPrompt = -1;
    double m_daysBeforeReminding = 1;
    bool m_debug = false;
    bool m_showing = false;
    bool m_waitingForWindow = false;
    QPointer<QWidget> m_window;
    std::function<void()> m_presenter;
};
