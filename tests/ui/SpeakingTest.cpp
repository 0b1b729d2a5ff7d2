#include "ListeningFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"

#include <QTest>

namespace {

using SpeakingTest = ListeningTest;

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }
QString image(const KLViewController* screen) { return screen->btnSpeak()->property("imageName").toString(); }

// Speak, speak again before the end (it stops, nothing new is spoken), then speak to the end: the button
// shows stop while speaking and play after.
TEST_F(SpeakingTest, TheSpeakButtonSpeaksStopsAndEndsOnPlay)
{
    useEditionWithSpeech(QStringLiteral("DM"));
    ListeningScreen* screen = showListeningScreen();
    ASSERT_TRUE(screen);
    const QString translation = QStringLiteral("Hola, buenos días a todos");
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hello"), translation);
    pair()->setActiveComponent(2);

    screen->btnSpeak()->click();
    ASSERT_TRUE(waitFor([screen] { return !screen->spoken.isEmpty(); }));
    EXPECT_EQ(image(screen), QStringLiteral("StopPlaying"));
    screen->btnSpeak()->click();
    EXPECT_EQ(screen->spoken, (QStringList{"start:" + translation, "cancel:" + translation}));
    EXPECT_EQ(image(screen), QStringLiteral("Play"));
    QTest::qWait(200);
    EXPECT_EQ(screen->spoken.size(), 2) << "the second press only stopped";
    EXPECT_FALSE(screen->synthesizer()->synthesizer()->isSpeaking());

    screen->spoken.clear();
    pair()->setActiveComponent(1);
    screen->btnSpeak()->click();
    ASSERT_TRUE(waitFor([screen] { return screen->spoken.size() == 2; }));
    EXPECT_EQ(screen->spoken, (QStringList{"start:Hello", "finish:Hello"}));
    EXPECT_EQ(image(screen), QStringLiteral("Play"));
    ASSERT_TRUE(screen->synthesizer()->synthesizer()->utterance().voice);
    EXPECT_TRUE(screen->synthesizer()->synthesizer()->utterance().voice->language.startsWith(QLatin1String("en")));
}

// Speak reads the active side of the pair: it can be pressed exactly when that text is not empty and its
// language has a voice. Before a translation that is the typed source; after it, the translation.
TEST_F(SpeakingTest, SpeakIsEnabledByTheTextItWouldRead)
{
    struct Case {
        const char* source;
        const char* target;
        bool translated;
        bool enabled;
    };
    // Sorani ("ckb") has no voice; English and Spanish have.
    const Case cases[] = {
        {"en_US", "es_ES", false, true}, {"en_US", "es_ES", true, true}, {"ckb", "en_US", false, false},
        {"ckb", "en_US", true, true},    {"en_US", "ckb", false, true},  {"en_US", "ckb", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target + (c.translated ? ", translated" : ""));
        useEditionWithSpeech(QStringLiteral("DM"));
        ListeningScreen* screen = showListeningScreen();
        ASSERT_TRUE(screen);
        setPair(QString::fromLatin1(c.source), QString::fromLatin1(c.target), QString());
        screen->updateUI();
        screen->txtL1()->setPlainText(QStringLiteral("Good evening"));
        if (c.translated) {
            const int before = int(service->requests().size());
            screen->btnTranslate()->click();
            ASSERT_TRUE(service->waitForRequests(before + 1));
            ASSERT_TRUE(waitFor([] { return !pair()->text2().value_or(QString()).isEmpty(); }));
        }
        EXPECT_EQ(screen->btnSpeak()->isEnabled(), c.enabled);
        if (screen->lblSpeak())
            EXPECT_EQ(screen->lblSpeak()->isEnabled(), c.enabled);
        // The button agrees with what a press does: an enabled Speak speaks that text, a disabled one nothing.
        screen->speak(nullptr);
        if (c.enabled) {
            ASSERT_TRUE(waitFor([screen] { return !screen->spoken.isEmpty(); }));
            EXPECT_EQ(screen->spoken.first(),
                      QStringLiteral("start:") + (c.translated ? *pair()->text2() : QStringLiteral("Good evening")));
        } else {
            QTest::qWait(100);
            EXPECT_TRUE(screen->spoken.isEmpty());
        }
        m_windows.clear();
        QTest::qWait(10);
    }
}

// The button follows the pair as it changes, without a full refresh: clearing the translation disables it,
// choosing the source side with a text enables it.
TEST_F(SpeakingTest, SpeakFollowsTheActiveSideAsItChanges)
{
    useEditionWithSpeech(QStringLiteral("DM"));
    ListeningScreen* screen = showListeningScreen();
    ASSERT_TRUE(screen);
    setPair(QStringLiteral("en_US"), QStringLiteral("ckb"), QStringLiteral("Hello"), QStringLiteral("سڵاو"));
    pair()->setActiveComponent(2);
    screen->updateUI();
    EXPECT_FALSE(screen->btnSpeak()->isEnabled()) << "no voice for the translation";
    pair()->setActiveComponent(1);
    EXPECT_TRUE(screen->btnSpeak()->isEnabled());
    pair()->setText1(QString());
    EXPECT_FALSE(screen->btnSpeak()->isEnabled());
    pair()->setCodeL1(QStringLiteral("ckb"));
    pair()->setText1(QStringLiteral("سڵاو"));
    EXPECT_FALSE(screen->btnSpeak()->isEnabled());
}

// Nothing to say: no speech, no report, the image stays.
TEST_F(SpeakingTest, AnEmptyActiveSideSaysNothing)
{
    useEditionWithSpeech(QStringLiteral("DM"));
    ListeningScreen* screen = showListeningScreen();
    ASSERT_TRUE(screen);
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hello"), QString());
    pair()->setActiveComponent(2);
    const QString before = image(screen);
    screen->speak(nullptr);
    QTest::qWait(150);
    EXPECT_TRUE(screen->spoken.isEmpty());
    EXPECT_FALSE(screen->synthesizer()->synthesizer());
    EXPECT_EQ(image(screen), before);
}

// Each screen speaks with its own synthesizer: the editing scene's speech reports to the editing scene.
TEST_F(SpeakingTest, EachScreenHasItsOwnSynthesizer)
{
    useEditionWithSpeech(QStringLiteral("DM"));
    ListeningScreen* main = showListeningScreen();
    ASSERT_TRUE(main);
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hi"), QStringLiteral("Hola"));
    auto* second = dynamic_cast<ListeningScreen*>(openEditingScene(main, 1));
    ASSERT_TRUE(second);
    EXPECT_NE(second->synthesizer(), main->synthesizer());
    pair()->setActiveComponent(1);
    second->speak(nullptr);
    ASSERT_TRUE(waitFor([second] { return second->spoken.size() == 2; }));
    EXPECT_TRUE(main->spoken.isEmpty());
}

}
