/*
 * Checks how screens appear, disappear and present one another: a root screen in a ScreenStack
 * window, modal and popover segues on phone and pad, dismissal from either end, and segues that
 * lead nowhere. Each test drives LoggingController screens from the small storyboard written in
 * SetUp and compares the shared m_log of life-cycle calls with the exact order expected. showMain
 * puts Main at the root of a shown stack and then clears the log, so expectations start at the
 * segue under test. Screens and popovers that end are checked through QPointer guards after
 * flushDeletes has run the pending deferred deletions.
 */
#include "Eventually.h"
#include "UiSceneFixture.h"

#include "platform/Device.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScreenStack.h"
#include "platform/ui/Storyboard.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

// Main is the initial scene; Edit leads to Second as a popover and Cover as a modal, while Lost
// names a destination for which SetUp writes no .ui file, so it cannot load.
const QByteArray kDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>InitialScene</key><string>Main</string>
<key>Segues</key><dict>
  <key>Edit</key><dict><key>destination</key><string>Second</string><key>kind</key><string>popover</string></dict>
  <key>Cover</key><dict><key>destination</key><string>Second</string><key>kind</key><string>modal</string></dict>
  <key>Lost</key><dict><key>destination</key><string>Missing</string></dict>
</dict></dict></plist>)";

class UiPresentationTest : public UiSceneTest {
protected:
    // The base SetUp runs first because it sets the phone idiom and registers the Logging class
    // that both scenes name.
    void SetUp() override
    {
        UiSceneTest::SetUp();
        // The Main scene's only child is this button, btnEdit, which later tests look up and pass
        // as the segue sender.
        const QString button = QStringLiteral(
            R"(<item><widget class="QPushButton" name="btnEdit"><property name="text"><string>Edit</string></property></widget></item>)");
        useStoryboard({{QStringLiteral("Storyboard.plist"), kDefinition},
                       {QStringLiteral("Main.ui"), scene(QStringLiteral("Main"), button)},
                       {QStringLiteral("Second.ui"), scene(QStringLiteral("Second"))}});
        // The Storyboard is built only after useStoryboard has written the bundle it reads from.
        m_storyboard = std::make_unique<Storyboard>(QStringLiteral("Test"));
    }

    // The main scene as the root of a shown window.
    LoggingController* showMain()
    {
        // instantiate keeps Main's view, so TearDown deletes it if the test has not.
        auto* main = instantiate(*m_storyboard, QStringLiteral("Main"));
        auto* stack = keep(new ScreenStack());
        stack->resize(400, 600);
        stack->setRootViewController(main);
        stack->show();
        // Clearing here drops awakeFromNib and Main's first appearance; any mark or since(n) index
        // used later counts from the first call after this point.
        m_log.clear();
        return main;
    }

    // The log's entries from `from` on.
    QStringList since(qsizetype from) const { return m_log.mid(from); }

    // Ended controllers and popovers are deleted later; delivering the DeferredDelete events of
    // all receivers now lets their QPointer guards turn null before the checks.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<Storyboard> m_storyboard;
};

TEST_F(UiPresentationTest, ARootScreenAppearsWithItsWindowAndDisappearsWithIt)
{
    auto* main = instantiate(*m_storyboard, QStringLiteral("Main"));
    auto* stack = keep(new ScreenStack());
    stack->setRootViewController(main);
    // setRootViewController only wakes the controller from its scene; viewDidLoad and the
    // appearance calls wait until the window is shown.
    EXPECT_EQ(m_log, QStringList{"Main.awakeFromNib"}); // nothing appears before the window shows
    stack->show();
    // Hiding and showing again adds a full disappear pair and then a second appear pair, without
    // another viewDidLoad.
    stack->hide();
    stack->show();
    EXPECT_EQ(m_log, (QStringList{"Main.awakeFromNib", "Main.viewDidLoad", "Main.viewWillAppear", "Main.viewDidAppear",
                                  "Main.viewWillDisappear", "Main.viewDidDisappear", "Main.viewWillAppear",
                                  "Main.viewDidAppear"}));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(stack->rootViewController(), main);
    EXPECT_EQ(stack->topViewController(), main);
    EXPECT_EQ(ScreenStack::of(main->view()), stack);
}

TEST_F(UiPresentationTest, AReversalFinishesTheTransitionItCutsShort)
{
    auto* main = instantiate(*m_storyboard, QStringLiteral("Main"));
    m_log.clear();
    // No window is involved: the transition calls are made directly, and the first begin is what
    // loads the view.
    main->beginAppearanceTransition(true, false);
    main->beginAppearanceTransition(true, false); // the same way again: nothing new
    // Turning round before the appear has ended finishes it first, with viewDidAppear, and only
    // then starts the disappear, so each will call gets its did call.
    main->beginAppearanceTransition(false, false);
    main->endAppearanceTransition();
    main->endAppearanceTransition(); // nothing left to end
    EXPECT_EQ(m_log, (QStringList{"Main.viewDidLoad", "Main.viewWillAppear", "Main.viewDidAppear",
                                  "Main.viewWillDisappear", "Main.viewDidDisappear"}));
    // The last direction taken was disappear, so the screen ends hidden.
    EXPECT_FALSE(main->isVisible());
}

TEST_F(UiPresentationTest, OnAPhoneASegueIsPreparedThenCoversTheScreenUntilDismissed)
{
    // Each segue gets a fresh Main and stack, since the stack is deleted at the end of each pass.
    for (const char* segue : {"Cover", "Edit"}) { // a popover segue is modal on a phone
        SCOPED_TRACE(segue);
        LoggingController* main = showMain();
        auto* sender = Outlets::find<QPushButton>(main->view(), "btnEdit").data();
        // The sender is passed on to prepareForSegue and is checked there through segueSenders.
        auto* second = dynamic_cast<LoggingController*>(main->performSegueWithIdentifier(QLatin1String(segue), sender));
        ASSERT_NE(second, nullptr);
        QPointer<LoggingController> secondGuard(second);

        // Prepared before the destination loads.
        ASSERT_EQ(main->preparedSegues.size(), 1);
        const StoryboardSegue& prepared = main->preparedSegues.front();
        EXPECT_EQ(prepared.identifier, QLatin1String(segue));
        EXPECT_EQ(prepared.source, main);
        EXPECT_EQ(prepared.destination, second);
        EXPECT_EQ(main->segueSenders.front(), sender);
        EXPECT_EQ(main->presentedViewController(), second);
        EXPECT_EQ(second->presentingViewController(), main);
        // The destination wakes, then the source prepares, then both will calls come before either
        // did call, because the cover slides in while Main goes away.
        EXPECT_EVENTUALLY(m_log.contains("Second.viewDidAppear"), 30000);
        EXPECT_EQ(m_log, (QStringList{"Second.awakeFromNib", "Main.prepareForSegue", "Main.viewWillDisappear",
                                      "Second.viewDidLoad", "Second.viewWillAppear", "Main.viewDidDisappear",
                                      "Second.viewDidAppear"}));
        ScreenStack* stack = ScreenStack::of(main->view());
        EXPECT_EQ(stack->topViewController(), second);
        EXPECT_EQ(ScreenStack::of(second->view()), stack);
        // On a phone even Edit is not wrapped in a Popover.
        EXPECT_EQ(Popover::of(second->view()), nullptr);
        EXPECT_FALSE(main->view()->isVisible()); // covered

        // The presented screen dismisses itself; the one below comes back and the presented one ends.
        const qsizetype mark = m_log.size();
        bool completed = false;
        second->dismissViewControllerAnimated(true, [&] { completed = true; });
        EXPECT_EVENTUALLY(completed, 30000);
        flushDeletes();
        EXPECT_EQ(since(mark), (QStringList{"Main.viewWillAppear", "Second.viewWillDisappear",
                                            "Second.viewDidDisappear", "Main.viewDidAppear"}));
        // The dismissed screen has been deleted, not just hidden.
        EXPECT_TRUE(secondGuard.isNull());
        EXPECT_EQ(stack->topViewController(), main);
        EXPECT_EQ(main->presentedViewController(), nullptr);
        EXPECT_TRUE(main->view()->isVisible());
        // Deleting the stack nulls its QPointer in m_windows, so TearDown's delete of that entry
        // acts on null.
        delete stack;
    }
}

TEST_F(UiPresentationTest, ADismissalDuringTheSlideInLeavesThePresenterShowingAndEveryCallPaired)
{
    LoggingController* main = showMain();
    // A null sender is allowed; the segue is not tied to any widget.
    QPointer<ViewController> second = main->performSegueWithIdentifier(QStringLiteral("Cover"), nullptr);
    ASSERT_FALSE(second.isNull());
    bool completed = false;
    main->dismissViewControllerAnimated(true, [&] { completed = true; }); // from the presenter, at once
    EXPECT_EVENTUALLY(completed, 30000);
    QTest::qWait(400); // the slide in would be over by now
    flushDeletes();
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->view()->isVisible());
    EXPECT_EQ(ScreenStack::of(main->view())->topViewController(), main);
    // Each will call must match its did call for both screens, even though the slide-in was cut
    // short.
    for (const char* screen : {"Main", "Second"})
        for (const char* pair : {"Appear", "Disappear"}) {
            const QString will = QStringLiteral("%1.viewWill%2").arg(QLatin1String(screen), QLatin1String(pair));
            const QString did = QStringLiteral("%1.viewDid%2").arg(QLatin1String(screen), QLatin1String(pair));
            EXPECT_EQ(m_log.count(will), m_log.count(did))
                << will.toStdString() << " in " << m_log.join(' ').toStdString();
        }
    // Main's last event must be an appearance, so it ends on screen.
    EXPECT_EQ(m_log.lastIndexOf("Main.viewDidAppear") > m_log.lastIndexOf("Main.viewDidDisappear"), true)
        << m_log.join(' ').toStdString();
}

TEST_F(UiPresentationTest, OnAPadAPopoverSegueFloatsByItsSenderAndTheScreenBelowStays)
{
    // SetUp sets the phone idiom, so each test that needs a pad sets it again here.
    Device::setIdiom(Device::Idiom::Pad);
    LoggingController* main = showMain();
    auto* sender = Outlets::find<QPushButton>(main->view(), "btnEdit").data();
    auto* second = dynamic_cast<LoggingController*>(main->performSegueWithIdentifier(QStringLiteral("Edit"), sender));
    ASSERT_NE(second, nullptr);
    QPointer<LoggingController> secondGuard(second);
    Popover* popover = Popover::of(second->view());
    ASSERT_NE(popover, nullptr);
    QPointer<Popover> popoverGuard(popover);
    EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->content(), second);
    // Main logs nothing: a popover leaves the screen below showing, unlike the cover on a phone.
    EXPECT_EQ(m_log, (QStringList{"Second.awakeFromNib", "Main.prepareForSegue", "Second.viewDidLoad",
                                  "Second.viewWillAppear", "Second.viewDidAppear"}));
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->view()->isVisible());
    EXPECT_EQ(ScreenStack::of(main->view())->topViewController(), main);
    // The bubble hangs below its sender, its arrow pointing up at it.
    const QRect anchor(sender->mapToGlobal(QPoint(0, 0)), sender->size());
    // QRect::bottom() is top + height - 1, so a sender at y 10 and 30 high gives 39, and the
    // bubble's top must be at 38 or lower; one pixel of overlap is allowed.
    EXPECT_GE(popover->geometry().top(), anchor.bottom() - 1);
    // A point one pixel below the bubble's top edge, straight under the sender's centre, must be
    // inside it, so the bubble spans the sender's middle.
    EXPECT_TRUE(popover->geometry().contains(QPoint(anchor.center().x(), popover->geometry().top() + 1)));
    EXPECT_EQ(main->presentedViewController(), second);
    EXPECT_EQ(second->presentingViewController(), main);

    // The popover's own screen ends it (its Done button) like a modal one.
    bool completed = false;
    second->dismissViewControllerAnimated(true, [&] { completed = true; });
    // The completion has already run on return, even though animation was asked for.
    EXPECT_TRUE(completed);
    // since(5) skips the five presentation entries compared above.
    EXPECT_EQ(since(5), (QStringList{"Second.viewWillDisappear", "Second.viewDidDisappear"}));
    flushDeletes();
    EXPECT_TRUE(popoverGuard.isNull());
    EXPECT_TRUE(secondGuard.isNull());
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_TRUE(main->isVisible());
}

TEST_F(UiPresentationTest, APopoverEndsByItsPresenterOrWhenItClosesAndAModalSegueStaysModalOnAPad)
{
    Device::setIdiom(Device::Idiom::Pad);
    LoggingController* main = showMain();
    auto* sender = Outlets::find<QPushButton>(main->view(), "btnEdit").data();

    QPointer<ViewController> second = main->performSegueWithIdentifier(QStringLiteral("Edit"), sender);
    ASSERT_FALSE(second.isNull());
    // The presenter ends the popover here without animation.
    main->dismissViewControllerAnimated(false);
    flushDeletes();
    EXPECT_TRUE(second.isNull());

    // Closed from outside (a click elsewhere closes a popup): its screen disappears and ends.
    second = main->performSegueWithIdentifier(QStringLiteral("Edit"), sender);
    ASSERT_FALSE(second.isNull());
    const qsizetype mark = m_log.size();
    // Closing the popup window itself also ends its screen and clears the presenter's link to it.
    Popover::of(second->view())->close();
    flushDeletes();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(since(mark), (QStringList{"Second.viewWillDisappear", "Second.viewDidDisappear"}));
    EXPECT_EQ(main->presentedViewController(), nullptr);

    // Cover is modal, so on a pad it goes onto the stack rather than into a Popover.
    second = main->performSegueWithIdentifier(QStringLiteral("Cover"), sender);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(Popover::of(second->view()), nullptr);
    EXPECT_EQ(ScreenStack::of(main->view())->topViewController(), second);
}

TEST_F(UiPresentationTest, ASegueToAMissingSceneOrOfAnUnknownNameDoesNothing)
{
    LoggingController* main = showMain();
    // Lost has a definition but no scene file, and Unknown has no definition; neither prepares,
    // logs or presents anything.
    EXPECT_EQ(main->performSegueWithIdentifier(QStringLiteral("Lost"), nullptr), nullptr);
    EXPECT_EQ(main->performSegueWithIdentifier(QStringLiteral("Unknown"), nullptr), nullptr);
    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_EQ(ScreenStack::of(main->view())->topViewController(), main);
    // Without a storyboard there are no segues at all.
    ViewController loose;
    EXPECT_EQ(loose.performSegueWithIdentifier(QStringLiteral("Cover"), nullptr), nullptr);
    bool completed = false;
    loose.dismissViewControllerAnimated(true, [&] { completed = true; }); // nothing to dismiss: still completes
    EXPECT_TRUE(completed);
}

TEST_F(UiPresentationTest, AScreenOutsideAnyStackPresentsInAWindowOfItsOwn)
{
    auto* main = instantiate(*m_storyboard, QStringLiteral("Main"));
    main->view()->resize(300, 500);
    // Main's view is shown as a top-level window of its own, outside any stack.
    main->view()->show();
    QPointer<ViewController> second = main->performSegueWithIdentifier(QStringLiteral("Cover"), nullptr);
    ASSERT_FALSE(second.isNull());
    QPointer<ScreenStack> window = ScreenStack::of(second->view());
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    // The window made for the presented screen takes the presenter's size.
    EXPECT_EQ(window->size(), QSize(300, 500));
    EXPECT_TRUE(second->isVisible());
    second->dismissViewControllerAnimated(true);
    flushDeletes();
    // Dismissal removes that window along with the screen.
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(m_log.endsWith("Second.viewDidDisappear"));
}

} // namespace
