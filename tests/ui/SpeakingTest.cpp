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
