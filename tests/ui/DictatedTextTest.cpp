#include "ListeningFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Eventually.h"
#include "services/KLRecognizer.h"

#include <QApplication>
#include <QTest>
#include <QTextCursor>

namespace {

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }

bool recording() { return KLRecognizer::sharedInstance()->state() == KLRecognizer::Recording; }

// The window of the scene active, so that the keyboard goes where a user's would.
bool activate(KLViewController* screen)
{
    QWidget* window = screen->view()->window();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, 30000);
}

// A dictation into an empty source, then typing on: the text goes after the dictated one, as after typing it, into
// the view that had the keyboard. The result goes in at the main scene or at the editing scene, which the dictation
// reaches by its own listen button (DM) or by opening while the main scene's dictation records (GZ, whose editing
// scene does not listen); in GZ the main scene's result opens the editing scene with it.
TEST_F(ListeningTest, TypingAfterADictationIntoAnEmptySourceGoesOnAfterIt)
{
    enum class Dictation { InMainScene, InEditingScene, OpeningTheEditingSceneWhileRecording };
    struct Case {
        const char* edition;
        Dictation dictation;
        const char* name;
    };
    const Case cases[] = {
        {"DM", Dictation::InMainScene, "main scene"},
        {"DM", Dictation::InEditingScene, "editing scene"},
        {"GZ", Dictation::InMainScene, "main scene, which opens the editing scene"},
        {"GZ", Dictation::OpeningTheEditingSceneWhileRecording, "editing scene opened while recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + ", " + c.name);
        // While the editing scene opens over a running dictation, the recording must outlast it.
        useEditionWithSpeech(QString::fromLatin1(c.edition),
                             c.dictation == Dictation::OpeningTheEditingSceneWhileRecording ? 0.25 : 8.0);
        ListeningScreen* main = showListeningScreen();
        ASSERT_TRUE(main);
        ASSERT_TRUE(activate(main));
        ListeningScreen* typedInto = main;
        switch (c.dictation) {
        case Dictation::InMainScene:
            main->txtL1()->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(dictate(main));
            // GZ: the result opened the editing scene with the dictated text; the user goes into it with Tab.
            if (auto* second = dynamic_cast<ListeningScreen*>(main->presentedViewController())) {
                ASSERT_EVENTUALLY(second->isVisible(), 30000);
                second->txtL1()->setFocus(Qt::TabFocusReason);
                typedInto = second;
            }
            break;
        case Dictation::InEditingScene: {
            auto* second = dynamic_cast<ListeningScreen*>(openEditingScene(main, 1));
            ASSERT_TRUE(second);
            second->txtL1()->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(second->btnListenInAccessory()->isEnabled());
            ASSERT_TRUE(dictate(second, second->btnListenInAccessory()));
            typedInto = second;
            break;
        }
        case Dictation::OpeningTheEditingSceneWhileRecording: {
            main->btnListen()->click();
            ASSERT_EVENTUALLY(recording(), 10000);
            auto* second = dynamic_cast<ListeningScreen*>(openEditingScene(main, 1));
            ASSERT_TRUE(second);
            ASSERT_EQ(second->txtL1()->toPlainText(), QString());
            second->txtL1()->setFocus(Qt::MouseFocusReason);
            ASSERT_EVENTUALLY(ended(main), 20000);
            typedInto = second;
            break;
        }
        }
        QTextEdit* source = typedInto->txtL1();
        ASSERT_EQ(source->toPlainText(), QStringLiteral("good morning"));
        EXPECT_EQ(source->textCursor().position(), source->toPlainText().size()) << "the caret after the text";
        QWidget* keyboard = QApplication::focusWidget();
        EXPECT_EQ(keyboard, source) << "the keyboard stays with the source";
        QTest::keyClicks(keyboard ? keyboard : source, QStringLiteral(" and more"));
        EXPECT_EQ(source->toPlainText(), QStringLiteral("good morning and more"));
        takeAlerts(main);
        takeAlerts(typedInto);
        m_windows.clear();
        QTest::qWait(10);
    }
}

// GZ: text typed in the editing scene while the main scene's dictation records stays there, the dictation after it,
// and the translation that follows the dictation asks for that whole text, which the pair holds.
TEST_F(ListeningTest, GZTranslatesTheTypedTextWithTheDictation)
{
    // A twentieth of real time: the recording goes on until it is stopped below, however slow the machine is at
    // opening the scene and typing there.
    useEditionWithSpeech(QStringLiteral("GZ"), 0.05);
    ListeningScreen* main = showListeningScreen();
    ASSERT_TRUE(main);
    main->btnListen()->click();
    ASSERT_EVENTUALLY(recording(), 10000);
    auto* second = dynamic_cast<ListeningScreen*>(openEditingScene(main, 1));
    ASSERT_TRUE(second);
    QTest::keyClicks(second->txtL1(), QStringLiteral("Typed first,"));
    ASSERT_TRUE(recording()) << "typed while the microphone records";
    const int sentBefore = int(service->requests().size());
    // Stopped as the stop button does, once the speaker is heard: a recording of silence is not sent.
    ASSERT_EVENTUALLY(KLRecognizer::sharedInstance()->audioLevel() > 50.0f, 60000);
    KLRecognizer::sharedInstance()->stopRecognition();

    ASSERT_EVENTUALLY(ended(main), 20000);
    const QString whole = QStringLiteral("Typed first, good morning");
    EXPECT_EQ(second->txtL1()->toPlainText(), whole);
    ASSERT_TRUE(service->waitForRequests(sentBefore + 1, 30000));
    EXPECT_EQ(sentTexts().mid(sentBefore), QStringList{whole});
    ASSERT_EVENTUALLY(pair()->text2().has_value() && !pair()->text2()->isEmpty(), 10000);
    EXPECT_EQ(pair()->text1(), whole);
    EXPECT_TRUE(pair()->text2()->endsWith(QLatin1Char(':') + whole)) << pair()->text2()->toStdString();
    EXPECT_EQ(main->presentedViewController(), second) << "no second editing scene";
    EXPECT_TRUE(takeAlerts(main).isEmpty());
}

}
