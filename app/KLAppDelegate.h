#pragma once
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

    // Maps Qt's application-state changes onto the handlers above.
    void followApplicationState();
    void handleApplicationState(Qt::ApplicationState state);

    QPointer<QWidget> window;
    KLConfigurator* configurator = nullptr;

private:
    Qt::ApplicationState m_lastState = Qt::ApplicationInactive;
    bool m_wasInBackground = false;
};
