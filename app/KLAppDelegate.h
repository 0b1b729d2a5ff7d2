#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

class KLConfigurator;

// Reacts to the application's launch, return to the foreground and activation.
class KLAppDelegate : public QObject {
    Q_OBJECT
public:
    explicit KLAppDelegate(QObject* parent = nullptr);

    bool didFinishLaunching();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillResignActive() {}
    void applicationDidEnterBackground() {}
    void applicationWillTerminate() {}

    // Maps Qt's application-state changes onto the handlers above. A desktop reports only active and inactive:
    // there, becoming active again after a window of the app was minimised, or after the app was inactive for
    // kAwayMs or more, counts as a return to the foreground.
    void followApplicationState();
    void handleApplicationState(Qt::ApplicationState state);
    static constexpr qint64 kAwayMs = 60 * 1000;
    void setAwayMsForTesting(qint64 ms) { m_awayMs = ms; }

    // The app's window, once made: the rating prompt stands over it.
    void setWindow(QWidget* mainWindow);
    QPointer<QWidget> window;
    KLConfigurator* configurator = nullptr;

private:
    void watchWindowsWhileAway();
    void windowStateChanged(Qt::WindowState state);

    Qt::ApplicationState m_lastState = Qt::ApplicationInactive;
    bool m_wasInBackground = false;
    QElapsedTimer m_inactiveSince;
    qint64 m_awayMs = kAwayMs;
};
