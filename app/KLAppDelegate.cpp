/*
 * Sets up the app at launch and tracks its state. didFinishLaunching takes the shared
 * configurator, configures the rating prompt and, where the edition reports usage events, starts
 * analytics; it leaves the move of secure settings to the event loop. followApplicationState
 * routes Qt's state changes into handleApplicationState, which uses m_lastState, m_inactiveSince
 * and m_wasInBackground to call the foreground, activation, resign and background handlers. A
 * return counts as coming back to the foreground after the app was hidden or suspended, after one
 * of its windows was minimised, or after it stayed inactive for at least m_awayMs.
 */
#include "app/KLAppDelegate.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "platform/Bundle.h"
#include "platform/SecretStore.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/AppEvents.h"
#include "platform/outside/RatingPrompt.h"
#include "platform/ui/SettingsSchema.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

KLAppDelegate::KLAppDelegate(QObject* parent) : QObject(parent) {}

bool KLAppDelegate::didFinishLaunching()
{
    configurator = KLConfigurator::sharedInstance();
    // Older versions kept the settings screen's passwords in the settings file, readable as plain text. Moved once
    // the event loop runs, after the window is shown: the schema and the secret store are no part of starting up.
    QTimer::singleShot(0, this, [this] {
        // The delegate is the context object, so the deferred move is dropped if the delegate is
        // destroyed before the loop runs.
        SecretStore::moveOutOfSettingsFile(SettingsSchema::bundled().keysOf(SettingsEntry::Kind::SecureText), this);
    });

    RatingPrompt& rating = RatingPrompt::shared();
    rating.setAppStoreID(configurator->valueForKey(QStringLiteral("AppID")));
    rating.setDaysUntilPrompt(0.0);
    rating.setUsesUntilPrompt(0);
    rating.setSignificantEventsUntilPrompt(5);
    rating.setTimeBeforeReminding(1.0);
    rating.setDebug(false);
    rating.appLaunched(true);

    if (EditionTraits::current().reportsUsageEvents)
        Analytics::trackerWithTrackingId(configurator->valueForKey(QStringLiteral("GoogleAnalyticsID")));
    return true;
}

void KLAppDelegate::setWindow(QWidget* mainWindow)
{
    window = mainWindow;
    RatingPrompt::shared().setWindow(mainWindow);
}

void KLAppDelegate::applicationWillEnterForeground() { RatingPrompt::shared().appEnteredForeground(true); }

void KLAppDelegate::applicationDidBecomeActive()
{
    AppEvents::setApplicationId(Bundle::main().objectForInfoDictionaryKey(QStringLiteral("FacebookAppID")).toString());
    AppEvents::activateApp();
}

void KLAppDelegate::followApplicationState()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Under a plain QCoreApplication, as for --help, no GUI states exist, so nothing is connected.
    if (!app)
        return;
    connect(app, &QGuiApplication::applicationStateChanged, this, &KLAppDelegate::handleApplicationState);
    connect(app, &QCoreApplication::aboutToQuit, this, &KLAppDelegate::applicationWillTerminate);
}

void KLAppDelegate::handleApplicationState(Qt::ApplicationState state)
{
    // A repeated report of the same state is ignored. m_lastState starts as inactive, so the first
    // Active sees previous Inactive while m_inactiveSince is still invalid, and that does not
    // count as a return.
    if (state == m_lastState)
        return;
    const Qt::ApplicationState previous = m_lastState;
    m_lastState = state;
    switch (state) {
    case Qt::ApplicationActive:
        // With m_awayMs at 60000: inactive for 75 s and then active counts as a return to the
        // foreground, while 30 s does not, unless a window was minimised meanwhile.
        if (previous == Qt::ApplicationInactive && m_inactiveSince.isValid() && m_inactiveSince.elapsed() >= m_awayMs)
            m_wasInBackground = true;
        // Cleared so that a later spell of inactivity is timed from its own start.
        m_inactiveSince.invalidate();
        if (m_wasInBackground) {
            m_wasInBackground = false;
            applicationWillEnterForeground();
        }
        applicationDidBecomeActive();
        break;
    case Qt::ApplicationInactive:
        // The timer starts only when the app leaves Active, so Inactive reached from Hidden does
        // not start an away clock.
        if (previous == Qt::ApplicationActive) {
            m_inactiveSince.start();
            watchWindowsWhileAway();
            applicationWillResignActive();
        }
        break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        if (previous == Qt::ApplicationActive)
            applicationWillResignActive();
        // Hidden or suspended always marks the app as away, so the next Active calls
        // applicationWillEnterForeground once and then clears the flag.
        m_wasInBackground = true;
        applicationDidEnterBackground();
        break;
    }
}

void KLAppDelegate::watchWindowsWhileAway()
{
    // A window may be minimised just before the app turns inactive, or while it is.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->windowStates() & Qt::WindowMinimized)
            m_wasInBackground = true;
        // UniqueConnection stops repeated spells of inactivity from connecting the same window
        // more than once.
        connect(window, &QWindow::windowStateChanged, this, &KLAppDelegate::windowStateChanged, Qt::UniqueConnection);
    }
}

void KLAppDelegate::windowStateChanged(Qt::WindowState state)
{
    if (state == Qt::WindowMinimized)
        m_wasInBackground = true;
}
