/*
 * Drives the editing scene of each edition through the translating fixture. Each test shows the
 * main scene, sets the current pair, opens the editing scene from a side and checks what the pair,
 * the translator and the main scene hold afterwards. done() is checked per edition and sender tag,
 * together with the dismissal and one counted significant event. Further tests cover the JW
 * edition's fresh pair after done(), the refusal to open offline or with nothing to edit, and DM's
 * handing over of the chosen side. Case loops clear the windows between runs.
 */
#include "TranslatingFixture.h"

#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/outside/RatingPrompt.h"
#include "platform/ui/Outlets.h"
#include "services/KLTranslator.h"

#include <QTest>

namespace {

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }

// done: by edition and sender tag: what reaches the pair, the scene's dismissal and the significant event.
TEST_F(TranslatingTest, DoneStoresByEditionAndTagThenCloses)
{
    struct Case {
        const char* edition;
        int tag;
        const char* text1;
        const char* text2;
        // True where done() leaves the next translation to start a new pair.
        bool newPairDue;     // shouldCreateNewNode afterwards
        int activeComponent; // -1: not looked at
    };
    // The texts are what the pair holds after done(), starting from Hello/Hola with " Hello you\t"
    // and "Hola tú" typed. DM and QX with tag 1 store both texts trimmed, while DM tag 0 and QX
    // tag 2 leave the pair unchanged. WF stores only the source. YD, PY and GZ store the typed
    // source untrimmed. HN and ZE store only the translation and make component 1 active.
    const Case cases[] = {
        {"DM", 1, "Hello you", "Hola tú", false, -1},   {"DM", 0, "Hello", "Hola", false, -1},
        {"QX", 1, "Hello you", "Hola tú", false, -1},   {"QX", 2, "Hello", "Hola", false, -1},
        {"WF", 1, "Hello you", "Hola", false, -1},      {"YD", 0, " Hello you\t", "Hola tú", true, -1},
        {"PY", 0, " Hello you\t", "Hola tú", true, -1}, {"GZ", 0, " Hello you\t", "Hola tú", true, -1},
        {"HN", 0, "Hello", "Hola tú", false, 1},        {"ZE", 0, "Hello", "Hola tú", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " tag " + std::to_string(c.tag));
        useEditionWithService(QString::fromLatin1(c.edition));
        KLViewController* main = showMainScreen();
        ASSERT_TRUE(main);
        setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hello"), QStringLiteral("Hola"));
        main->updateUIFromNode();
        KLViewController* second = openEditingScene(main, 1);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->sceneTag(), 2);
        second->txtL1()->setPlainText(QStringLiteral(" Hello you\t"));
        second->txtL2()->setPlainText(QStringLiteral("Hola tú"));
        // Taken before done() so that exactly one significant event per done() can be checked.
        const qint64 events = RatingPrompt::shared().significantEvents();
        QObject sender;
        Outlets::setTag(&sender, c.tag);
        // The QPointer goes null once the scene's view is deleted, which is how the dismissal is
        // awaited.
        QPointer<QWidget> secondView(second->view());
        second->done(&sender);
        EXPECT_EQ(pair()->text1(), QString::fromUtf8(c.text1));
        EXPECT_EQ(pair()->text2(), QString::fromUtf8(c.text2));
        EXPECT_EQ(KLNodeManager::sharedInstance()->shouldCreateNewNode(), c.newPairDue);
        if (c.activeComponent >= 0)
            EXPECT_EQ(pair()->activeComponent(), c.activeComponent);
        ASSERT_TRUE(waitFor([&] { return !secondView; }));
        EXPECT_EQ(main->presentedViewController(), nullptr);
        EXPECT_EQ(RatingPrompt::shared().significantEvents(), events + 1);
        // A late translation would otherwise reach the next case's pair.
        QTest::qWait(300); // a re-translation on return may run
        m_windows.clear();
    }
}

TEST_F(TranslatingTest, DoneInJWStartsAFreshPairAndEndsTheLanguageObservation)
{
    useEditionWithService(QStringLiteral("JW"));
    KLViewController* main = showMainScreen();
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hello"), QStringLiteral("Hola"));
    main->updateUIFromNode();
    KLViewController* second = openEditingScene(main, 1);
    ASSERT_TRUE(second);
    KLLinguist* linguist = KLLinguist::sharedInstance();
    // The pair's own target language, so that the first change below is not a change.
    linguist->setL2(linguist->languageForCode(QStringLiteral("es_ES")));

    // Another target language translates at once; the same one does nothing.
    KLTranslator::sharedInstance()->setCanPerformTranslation(false);
    linguist->setL2(linguist->languageForCode(QStringLiteral("es_ES")));
    QTest::qWait(100);
    EXPECT_EQ(service->requests().size(), 0);
    linguist->setL2(linguist->languageForCode(QStringLiteral("fr_FR")));
    EXPECT_EQ(pair()->codeL2(), QStringLiteral("fr_FR"));
    ASSERT_TRUE(service->waitForRequests(1));
    // The fake service's answer for French.
    EXPECT_TRUE(waitFor([] { return pair()->text2() == QStringLiteral("fr:Hello"); }));

    KLNode* old = pair();
    second->txtL2()->setPlainText(QStringLiteral("Bonjour"));
    QObject sender;
    second->done(&sender);
    EXPECT_NE(pair(), old);
    // text1 is optional, so an absent source counts as empty.
    EXPECT_EQ(pair()->text1().value_or(QString()), QString());
    EXPECT_TRUE(KLTranslator::sharedInstance()->canPerformTranslation());
    // After done(), a new target language sends no request, which shows the scene no longer
    // observes the language.
    linguist->setL2(linguist->languageForCode(QStringLiteral("de_DE")));
    QTest::qWait(200);
    EXPECT_EQ(service->requests().size(), 1);
}

TEST_F(TranslatingTest, TheEditingSceneOpensOnlineAndWithSomethingToEdit)
{
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* main = showMainScreen();
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QString(), QString());
    main->updateUIFromNode();
    QObject side1, side2;
    Outlets::setTag(&side1, 1);
    Outlets::setTag(&side2, 2);

    // Offline, neither side opens; exactly one alert is shown, ending in the localized no-internet
    // detail.
    main->setNoInternet(true);
    main->segueToEditingView(&side1);
    EXPECT_EQ(main->presentedViewController(), nullptr);
    const QStringList alerts = takeAlerts(main);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().endsWith(localized("NoInternetDetail")));

    main->setNoInternet(false);
    // Side 1 opens even on an empty source; only side 2 needs a translation to edit.
    main->segueToEditingView(&side2); // no translation to edit
    EXPECT_EQ(main->presentedViewController(), nullptr);
    main->segueToEditingView(&side1);
    EXPECT_NE(main->presentedViewController(), nullptr);
}

// Edition DM hands the chosen side over by the edit button's tag; the editing scene shows that side.
TEST_F(TranslatingTest, DMHandsTheChosenSideToTheEditingScene)
{
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* main = showMainScreen();
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hello"), QStringLiteral("Hola"));
    main->updateUIFromNode();
    // Side 2 goes first, so the second scene's hidden source is not left over from an earlier
    // opening of side 1.
    for (int side : {2, 1}) {
        SCOPED_TRACE(side);
        KLViewController* second = openEditingScene(main, side);
        ASSERT_TRUE(second);
        EXPECT_EQ(main->activeTextView(), side == 1 ? main->txtL1() : main->txtL2());
        EXPECT_EQ(second->activeTextView(), side == 1 ? second->txtL1() : second->txtL2());
        EXPECT_EQ(second->txtL1()->isHidden(), side == 2);
        EXPECT_EQ(second->txtL2()->toPlainText(), QStringLiteral("Hola"));
        QPointer<QWidget> view(second->view());
        second->btnCancel()->click();
        ASSERT_TRUE(waitFor([&] { return !view; }));
    }
    // Cancel stores nothing: the source is still the one set before.
    EXPECT_EQ(pair()->text1(), QStringLiteral("Hello"));
}

}
