/*
 * Exercises KLAppDelegate's launch and lifecycle handling against bundles and settings that the
 * AppTest fixture swaps in. At launch the delegate sets up the shared configurator, the rating
 * prompt and, for one edition, an analytics tracker; it also moves an old stored password out of
 * the settings file. Activation, foreground and application-state calls drive AppEvents'
 * activation count and RatingPrompt's use count, and both counters stop at the largest qint64. The
 * shared prompt, analytics and settings outlive each delegate, so loops reset them between cases.
 */
#include "app/KLAppDelegate.h"
#include "config/KLConfigurator.h"
#include "platform/Eventually.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/AppEvents.h"
#include "platform/outside/RatingPrompt.h"
#include "support/NoSecretService.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <limits>

namespace {

class KLAppDelegateTest : public AppTest {
protected:
    // Starts from the shipped configuration so that every other key stays as shipped, and changes
    // only the edition code, the tracking id and the AppID. The AppID is what appStoreID is later
    // compared against.
    void useEdition(const QString& code, const QString& trackingId)
    {
        QVariantMap config =
            PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/Dragoman.plist"))
                .value->toMap();
        config[QStringLiteral("BaseProjectPrefix")] = code;
        config[QStringLiteral("GoogleAnalyticsID")] = trackingId;
        config[QStringLiteral("AppID")] = QStringLiteral("123456");
        useBundle(makeBundle({{QStringLiteral("Dragoman.plist"), PropertyList::toXml(config)}}));
    }
};

TEST_F(KLAppDelegateTest, LaunchSetsUpTheRatingPromptAndTheQXTracker)
{
    // Only the exact uppercase code QX with a non-blank id gets a tracker. Lowercase qx, another
    // edition, or an id that is blank after trimming each leave defaultTracker null.
    const struct {
        const char* edition;
        const char* trackingId;
        bool expectTracker;
    } cases[] = {
        {"QX", "UA-1-1", true},
        {"QX", "  ", false}, // an empty id after trimming makes no tracker
        {"DM", "UA-1-1", false},
        {"qx", "UA-1-1", false},
    };
    for (const auto& c : cases) {
        useEdition(QString::fromLatin1(c.edition), QString::fromLatin1(c.trackingId));
        int prompts = 0;
        // The presenter stands in for showing the prompt, so prompts counts how many times it
        // would have appeared.
        RatingPrompt::shared().setPresenter([&] { ++prompts; });
        KLAppDelegate delegate;
        EXPECT_TRUE(delegate.didFinishLaunching()) << c.edition;
        EXPECT_EQ(delegate.configurator, KLConfigurator::sharedInstance());
        EXPECT_EQ(Analytics::defaultTracker() != nullptr, c.expectTracker) << c.edition << " '" << c.trackingId << "'";
        EXPECT_EQ(RatingPrompt::shared().appStoreID(), QStringLiteral("123456"));
        // didFinishLaunching itself counts as the first use.
        EXPECT_EQ(RatingPrompt::shared().uses(), 1);
        EXPECT_EQ(prompts, 0) << "no significant events yet";
        // Without this reset, and without a fresh settings file named after the edition, the next
        // case would inherit this case's tracker, uses and counters.
        resetSingletons();
        UserDefaults::resetForTesting(
            tempPath(QStringLiteral("settings-%1-%2.ini").arg(QLatin1String(c.edition)).arg(prompts + std::rand())));
    }
}

TEST_F(KLAppDelegateTest, RatingPromptIsDueAfterFiveSignificantEventsAndRemindsAfterADay)
{
    useEdition(QStringLiteral("DM"), QString());
    int prompts = 0;
    RatingPrompt::shared().setPresenter([&] { ++prompts; });
    KLAppDelegate delegate;
    delegate.didFinishLaunching();
    // Four significant events leave the prompt short of due; the fifth makes it due, and it shows
    // once.
    for (int i = 0; i < 4; ++i)
        RatingPrompt::shared().userDidSignificantEvent(true);
    EXPECT_EQ(prompts, 0);
    RatingPrompt::shared().userDidSignificantEvent(true);
    EXPECT_EQ(prompts, 1);
    // remindLater defers the prompt: the return to the foreground right after it does not show the
    // prompt again, though that return still counts a use.
    RatingPrompt::shared().remindLater();
    delegate.applicationWillEnterForeground();
    EXPECT_EQ(prompts, 1) << "not again within a day";
    EXPECT_EQ(RatingPrompt::shared().uses(), 2) << "launch and return to the foreground each count a use";
    // After decline, no further significant event shows the prompt.
    RatingPrompt::shared().decline();
    RatingPrompt::shared().userDidSignificantEvent(true);
    EXPECT_EQ(prompts, 1);
}

// The shipped configuration has no AppID: a prompt whose "Rate" would open no store page never shows.
TEST_F(KLAppDelegateTest, WithoutAnAppIdThereIsNoRatingPrompt)
{
    // An empty AppID and a blank AppID both count as none.
    for (const char* id : {"", "  "}) {
        QVariantMap config =
            PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/Dragoman.plist"))
                .value->toMap();
        config[QStringLiteral("AppID")] = QString::fromLatin1(id);
        useBundle(makeBundle({{QStringLiteral("Dragoman.plist"), PropertyList::toXml(config)}}));
        int prompts = 0;
        RatingPrompt::shared().setPresenter([&] { ++prompts; });
        KLAppDelegate delegate;
        delegate.didFinishLaunching();
        // Debug mode makes the prompt due at once, so only the missing store link can keep it from
        // showing.
        RatingPrompt::shared().setDebug(true); // due whatever the counters say
        for (int i = 0; i < 6; ++i)
            RatingPrompt::shared().userDidSignificantEvent(true);
        delegate.applicationWillEnterForeground();
        EXPECT_EQ(prompts, 0) << "'" << id << "'";
        EXPECT_FALSE(RatingPrompt::shared().hasStoreLink());
        resetSingletons();
    }
}

// A prompt due at launch, before the window exists, waits for it; then it stands over the window, centred on it.
TEST_F(KLAppDelegateTest, ThePromptDueAtLaunchStandsCentredOverTheWindow)
{
    useEdition(QStringLiteral("DM"), QString());
    // Five stored significant events make the prompt due as soon as launch finishes.
    UserDefaults::standard().setInteger(QStringLiteral("RatingPrompt/significantEvents"), 5);
    auto visiblePrompt = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return static_cast<QMessageBox*>(nullptr);
    };
    KLAppDelegate delegate;
    delegate.didFinishLaunching();
    // With no window set yet, running the event queue must not bring up a visible message box.
    QApplication::processEvents();
    EXPECT_EQ(visiblePrompt(), nullptr);

    QWidget window;
    window.setGeometry(60, 40, 640, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    // Setting the window releases the waiting prompt. It must become this window's child with the
    // native transient parent set, be window-modal, and sit within 4 pixels (Manhattan distance)
    // of the window's centre.
    delegate.setWindow(&window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visiblePrompt() != nullptr; }, 30000));
    QMessageBox* prompt = visiblePrompt();
    EXPECT_EQ(prompt->parentWidget(), &window);
    ASSERT_NE(prompt->windowHandle(), nullptr);
    EXPECT_EQ(prompt->windowHandle()->transientParent(), window.windowHandle());
    EXPECT_EQ(prompt->windowModality(), Qt::WindowModal);
    const QPoint offCentre = prompt->geometry().center() - window.geometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << "," << offCentre.y();
    prompt->reject();
    QApplication::processEvents();
}

TEST_F(KLAppDelegateTest, EveryActivationReportsOnceWithTheInformationFilesId)
{
    useBundle(makeBundle({{QStringLiteral("Info.plist"),
                           PropertyList::toXml(QVariantMap{
                               {QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.dragoman.Dragoman.desktop")},
                               {QStringLiteral("FacebookAppID"), QStringLiteral("998877")}})}}));
    KLAppDelegate delegate;
    delegate.didFinishLaunching();
    // Counting from this baseline ignores anything launch reported. Resigning between the two
    // activations lets each activation add one, for a total of +2.
    const qint64 before = AppEvents::activationCount();
    delegate.applicationDidBecomeActive();
    delegate.applicationWillResignActive();
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(AppEvents::activationCount(), before + 2);
    // The id comes from FacebookAppID in Info.plist.
    EXPECT_EQ(AppEvents::applicationId(), QStringLiteral("998877"));
}

TEST_F(KLAppDelegateTest, LaunchTakesAnOlderVersionsPasswordOutOfTheSettingsFile)
{
    const NoSecretService noSecretService; // the password still leaves the file
    UserDefaults::standard().setObject(QStringLiteral("AutoConnectPassword"), QStringLiteral("old-secret"));
    // Writing to disk first lets the test check the file's raw bytes later, not just the in-memory
    // store.
    UserDefaults::standard().synchronize();
    KLAppDelegate delegate;
    delegate.didFinishLaunching();
    // The key is removed asynchronously after launch, so the test waits up to 30 s for it to go.
    ASSERT_EVENTUALLY(!UserDefaults::standard().hasKey(QStringLiteral("AutoConnectPassword")), 30000);
    QFile file(UserDefaults::standard().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("old-secret"));
}

TEST_F(KLAppDelegateTest, CountersAtTheirLargestValueStayThere)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const QString significantEvents = QStringLiteral("RatingPrompt/significantEvents");
    // Starting at kMax - 1 checks that one step reaches the ceiling and the next leaves it there.
    // Starting at kMax checks that no increment wraps around to a negative value.
    for (const qint64 start : {kMax - 1, kMax}) {
        UserDefaults& d = UserDefaults::standard();
        d.setInteger(QStringLiteral("RatingPrompt/uses"), start);
        d.setInteger(significantEvents, start);
        d.setInteger(QStringLiteral("AppEventsActivations"), start);
        KLAppDelegate delegate;
        delegate.didFinishLaunching();
        delegate.applicationDidBecomeActive();
        delegate.applicationWillEnterForeground();
        RatingPrompt::shared().userDidSignificantEvent(false);
        RatingPrompt::shared().userDidSignificantEvent(false);
        EXPECT_EQ(RatingPrompt::shared().uses(), kMax) << start;
        EXPECT_EQ(d.integerForKey(significantEvents), kMax) << start;
        EXPECT_EQ(AppEvents::activationCount(), kMax) << start;
        delegate.applicationDidBecomeActive();
        EXPECT_EQ(AppEvents::activationCount(), kMax) << start;
    }
}

TEST_F(KLAppDelegateTest, ApplicationStatesMapOntoActivationAndForegroundReports)
{
    KLAppDelegate delegate;
    delegate.didFinishLaunching();
    const struct {
        Qt::ApplicationState state;
        qint64 activations;
        qint64 uses;
    } steps[] = {
        {Qt::ApplicationActive, 1, 1},   // first activation after launch
        {Qt::ApplicationInactive, 1, 1}, // a system alert over the window
        {Qt::ApplicationActive, 2, 1},   // back from the alert: an activation, no return to the foreground
        {Qt::ApplicationHidden, 2, 1},   // into the background
        {Qt::ApplicationActive, 3, 2},   // back to the foreground: one use, one activation
        {Qt::ApplicationActive, 3, 2},   // the same state again reports nothing
    };
    for (const auto& step : steps) {
        // The expected counts are cumulative: each row includes every earlier step.
        delegate.handleApplicationState(step.state);
        EXPECT_EQ(AppEvents::activationCount(), step.activations) << step.state;
        EXPECT_EQ(RatingPrompt::shared().uses(), step.uses) << step.state;
    }
}

TEST_F(KLAppDelegateTest, ActivationWithoutAnIdStillReports)
{
    useBundle(makeBundle({{QStringLiteral("Info.plist"),
                           PropertyList::toXml(QVariantMap{{QStringLiteral("CFBundleIdentifier"),
                                                            QStringLiteral("org.dragoman.Dragoman.desktop")}})}}));
    KLAppDelegate delegate;
    delegate.didFinishLaunching();
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(AppEvents::activationCount(), 1);
    EXPECT_TRUE(AppEvents::applicationId().isEmpty());
}

TEST_F(KLAppDelegateTest, OnTheDesktopAReturnAfterMinimisingOrAWhileAwayCountsAsForeground)
{
    KLAppDelegate delegate;
    delegate.followApplicationState();
    delegate.didFinishLaunching();
    // Sets how long an inactive spell must last to count as a return. At 300 ms, the immediate
    // switch below stays under it and the 400 ms wait goes over it.
    delegate.setAwayMsForTesting(300);
    delegate.handleApplicationState(Qt::ApplicationActive);
    ASSERT_EQ(RatingPrompt::shared().uses(), 1);

    // A moment in another window: not a return.
    delegate.handleApplicationState(Qt::ApplicationInactive);
    delegate.handleApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(RatingPrompt::shared().uses(), 1);

    // Away for a while: a return.
    delegate.handleApplicationState(Qt::ApplicationInactive);
    QTest::qWait(400);
    delegate.handleApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(RatingPrompt::shared().uses(), 2);

    // The window minimised, however briefly: a return.
    QWindow window;
    window.show();
    // Minimising counts as a return whatever the elapsed time. processEvents delivers the
    // window-state change before the reactivation arrives.
    delegate.handleApplicationState(Qt::ApplicationInactive);
    window.showMinimized();
    QCoreApplication::processEvents();
    delegate.handleApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(RatingPrompt::shared().uses(), 3);
    // Four Active calls means four activations; only three of them, including the launch use,
    // added to uses.
    EXPECT_EQ(AppEvents::activationCount(), 4) << "every activation still reports once";
}

} // namespace
