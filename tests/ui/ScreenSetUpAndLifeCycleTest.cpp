/*
 * Checks what loading and the screen's life cycle do: per-edition set-up of the active text view,
 * swipe recognisers and shared services, the one-time default for sound effects, DM's editing
 * scene taking its side from the view handed over, WF's delayed language picker, retranslation on
 * return from the editing scene, network watching while visible, and status bar and rotation
 * choices. Timed behaviour is measured by each recorded call's stamp from
 * `RecordingScreen::clock()`, restarted just before the step being timed, so a slow machine can
 * only make calls late. The static "editing scene visited" flag is shared across screens and is
 * reset per case.
 */
#include "ScreenFixture.h"

#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/ScreenStack.h"
#include "ui/ScreenClasses.h"

#include <QTest>

namespace {

using SetUpTest = ScreenTest;

TEST_F(SetUpTest, LoadRunsTheSetUpOfEachEditionAndScene)
{
    struct Case {
        const char* edition;
        const char* scene;
        const char* active; // "txtL1", "txtL2" or "" (absent)
        bool swipes;
    };
    // The active view and swipe recognisers differ per edition and scene; DM's editing scene has
    // none of either when nothing was handed over.
    const Case cases[] = {
        {"DM", "Main", "txtL1", false},  {"DM", "Second", "", false}, // nothing handed over: nothing changes
        {"QX", "Main", "txtL1", true},   {"QX", "Second", "txtL1", true}, {"HN", "Second", "txtL2", true},
        {"ZE", "Second", "txtL2", true}, {"PY", "Second", "txtL1", true}, {"WF", "Second", "txtL1", true},
        {"GZ", "Second", "", true},      {"JW", "Second", "txtL1", true}, {"YD", "Second", "txtL1", true},
        {"XX", "Main", "txtL1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + c.scene);
        useEdition(QString::fromLatin1(c.edition));
        setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"), QStringLiteral("Bonjour"));
        RecordingScreen* screen = load(QString::fromLatin1(c.scene));
        ASSERT_TRUE(screen);
        EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("soundEffects")));
        // Loading alone does not fill the texts, even though the pair holds "Hello" and "Bonjour".
        EXPECT_EQ(screen->txtL1()->toPlainText(), QString()); // the first appearance fills the texts
        EXPECT_EQ(screen->txtL2()->toPlainText(), QString());
        const QString active = screen->activeTextView() ? screen->activeTextView()->objectName() : QString();
        EXPECT_EQ(active, QString::fromLatin1(c.active));
        const QStringList swipes{QStringLiteral("addOneFingerSwipeUpGestureRecognizer"),
                                 QStringLiteral("addOneFingerSwipeDownGestureRecognizer")};
        // The swipe recognisers are added in this order, up before down, and nothing else is
        // recorded during load.
        EXPECT_EQ(screen->names(), c.swipes ? swipes : QStringList());
        EXPECT_EQ(screen->linguist(), KLLinguist::sharedInstance());
        EXPECT_EQ(screen->recognizer()->delegate(), static_cast<KLRecognizerDelegate*>(screen));
        EXPECT_EQ(screen->synthesizer()->delegate(), static_cast<KLSynthesizerDelegate*>(screen));
        EXPECT_EQ(screen->translator(), KLTranslator::sharedInstance());
        // A scene without a translate button passes trivially; one with it must start titled
        // "Translate".
        EXPECT_EQ(screen->btnTranslate() ? screen->btnTranslate()->text() : QStringLiteral("Translate"),
                  QStringLiteral("Translate"));
    }
}

TEST_F(SetUpTest, SoundEffectsAreSwitchedOnOnceAndAStoredNoStays)
{
    // With no stored value, the first load switches sound effects on.
    load(QStringLiteral("Main"));
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("soundEffects")));
    UserDefaults::standard().setBool(QStringLiteral("soundEffects"), false);
    // A later load leaves a stored false untouched rather than switching it back on.
    load(QStringLiteral("Main"));
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("soundEffects")));
}

TEST_F(SetUpTest, EditingSceneOfDMFollowsTheHandedOverTextView)
{
    for (const int handed : {1, 2}) {
        SCOPED_TRACE(handed);
        auto* screen = dynamic_cast<RecordingScreen*>(
            mainStoryboard()->instantiateViewControllerWithIdentifier(QStringLiteral("Second")));
        ASSERT_TRUE(screen);
        // The fixture's window list takes ownership of the view so it is destroyed at teardown.
        m_windows.emplace_back(screen->view());
        QTextEdit fromMain;
        // The tag, 1 or 2, tells the editing scene which side it edits.
        Outlets::setTag(&fromMain, handed);
        // It must be set before the load, since the load reads it and replaces it with the scene's
        // own view.
        screen->setActiveTextView(&fromMain); // what the main scene hands over before the load
        screen->loadViewIfNeeded();
        QTextEdit* expected = handed == 2 ? screen->txtL2() : screen->txtL1();
        EXPECT_EQ(screen->activeTextView(), expected);
        // Only the handed-over side is visible; the accessory's listen and clear buttons show only
        // for side 1.
        EXPECT_EQ(screen->txtL1()->isHidden(), handed == 2);
        EXPECT_EQ(screen->txtL2()->isHidden(), handed == 1);
        EXPECT_EQ(screen->btnListenInAccessory()->isHidden(), handed == 2);
        EXPECT_EQ(screen->btnClearInAccessory()->isHidden(), handed == 2);
        EXPECT_EQ(screen->imgBackground()->property("imageName").toString(),
                  handed == 2 ? QStringLiteral("DMBackgroundEditingGreen") : QString());
        EXPECT_EQ(screen->imgInputAccessoryBackground()->property("imageName").toString(),
                  handed == 2 ? QStringLiteral("DMEditingAccessoryGreenBackground") : QString());
        // For side 2, the green background image must also be found in the bundle.
        if (handed == 2)
            EXPECT_FALSE(screen->imgBackground()->pixmap().isNull());
    }
}

TEST_F(SetUpTest, WFOpensTheTargetPickerAfterALaunchWithAnEmptyPair)
{
    useEdition(QStringLiteral("WF"));
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QString(""), QString(""));
    // Stamps count from here, so `atMs` measures time since the loads.
    RecordingScreen::clock().restart();
    RecordingScreen* empty = load(QStringLiteral("Main"));
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hi"), QString(""));
    // Both screens are loaded together, so by the time the empty pair's picker has opened, the
    // other screen's would have too.
    RecordingScreen* withText = load(QStringLiteral("Main"));
    // When it comes is measured by the call's own time stamp: a loaded machine may run late, never early.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return empty->names().contains(QStringLiteral("segueToLanguageTableView")); }, 30000));
    const auto& call = empty->calls.back();
    // The picker is opened for side 2, the target, at least 1150 ms after loading.
    EXPECT_EQ(call.senderTag, 2);
    EXPECT_GE(call.atMs, 1150);
    EXPECT_FALSE(withText->names().contains(QStringLiteral("segueToLanguageTableView")));
}

TEST_F(SetUpTest, ReturningFromTheEditingSceneRetranslatesAChangedText)
{
    struct Case {
        const char* edition;
        const char* newText1;
        bool visitedFirst; // QX: the editing scene was shown before
        bool translates;
    };
    // DM and WF retranslate a changed first text; an unchanged or empty text does not retranslate,
    // QX retranslates only once the editing scene has been visited before, and HN never does.
    const Case cases[] = {
        {"DM", "Changed", false, true},  {"DM", "Hello", false, false},   {"DM", "", false, false},
        {"WF", "Changed", false, true},  {"QX", "Changed", false, false}, {"QX", "Changed", true, true},
        {"HN", "Changed", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + c.newText1 + (c.visitedFirst ? " visited" : ""));
        useEdition(QString::fromLatin1(c.edition));
        // The flag is static and survives cases, so each case starts unvisited.
        KLViewController::setEditingSceneVisited(false);
        setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"), QStringLiteral("Bonjour"));
        RecordingScreen* main = showMain();
        ASSERT_TRUE(main);
        EXPECT_EQ(main->txtL1()->toPlainText(), QStringLiteral("Hello"));
        ViewController* editing = main->performSegueWithIdentifier(QStringLiteral("Second"), nullptr);
        ASSERT_TRUE(editing);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editing->isVisible() && !main->isVisible(); }, 30000));
        if (!c.visitedFirst && QString::fromLatin1(c.edition) == QLatin1String("QX"))
            KLViewController::setEditingSceneVisited(false);
        KLNodeManager::sharedInstance()->node()->setText1(QString::fromLatin1(c.newText1));
        // Calls and the clock are reset so only what the dismissal triggers is recorded and timed
        // from it.
        main->calls.clear();
        RecordingScreen::clock().restart();
        main->dismissViewControllerAnimated(false);
        const QString expectedShown = c.translates ? QString::fromLatin1(c.newText1) : QString::fromLatin1(c.newText1);
        EXPECT_EQ(main->txtL1()->toPlainText(), expectedShown); // the refresh shows the pair either way
        // Nothing is recorded synchronously; the translation is deferred.
        EXPECT_TRUE(main->names().isEmpty());
        if (c.translates)
            EXPECT_TRUE(QTest::qWaitFor([&] { return main->names().contains(QStringLiteral("translate")); }, 30000));
        else
            QTest::qWait(350);
        EXPECT_EQ(main->names().contains(QStringLiteral("translate")), c.translates);
        if (c.translates)
            EXPECT_GE(main->calls.front().atMs, 190);
        m_windows.clear();
    }
}

TEST_F(SetUpTest, AppearanceWatchesTheNetworkAndDisappearanceStops)
{
    RecordingScreen* main = showMain();
    ASSERT_TRUE(main->internetReachable());
    EXPECT_FALSE(main->noInternet());
    // The monitor probes this loopback server; its port is kept so the same host can come back.
    const quint16 port = m_probeTarget.serverPort();
    m_probeTarget.close(); // the host goes away: the next probe is refused
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->noInternet(); }, 30000));
    EXPECT_TRUE(main->noInternet());
    // Listening again on the same port makes the probes succeed, and the flag clears.
    ASSERT_TRUE(m_probeTarget.listen(QHostAddress::LocalHost, port));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main->noInternet(); }, 30000));
    EXPECT_FALSE(main->noInternet());

    // Covered by the editing scene, the main scene hears no more reports and keeps its last value.
    main->performSegueWithIdentifier(QStringLiteral("Second"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, 30000));
    m_probeTarget.close();
    // 600 ms would be long enough to see a report, yet the hidden screen keeps reporting a
    // reachable network.
    QTest::qWait(600);
    EXPECT_FALSE(main->noInternet());
}

TEST_F(SetUpTest, RotationAndStatusBarStyleFollowSceneAndEdition)
{
    const struct {
        const char* edition;
        bool mainLight, editingLight;
    } cases[] = {{"DM", false, true}, {"YD", true, true},   {"ZE", true, true},
                 {"QX", true, true},  {"JW", false, false}, {"GZ", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        useEdition(QString::fromLatin1(c.edition));
        EXPECT_EQ(load(QStringLiteral("Main"))->preferredStatusBarStyle()
                      == KLViewController::StatusBarStyle::LightContent,
                  c.mainLight);
        EXPECT_EQ(load(QStringLiteral("Second"))->preferredStatusBarStyle()
                      == KLViewController::StatusBarStyle::LightContent,
                  c.editingLight);
    }
    RecordingScreen* screen = load(QStringLiteral("Main"));
    using O = KLViewController::InterfaceOrientation;
    // Portrait and landscape-left are allowed and upside-down portrait is refused.
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(O::Portrait));
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(O::PortraitUpsideDown));
}

}
