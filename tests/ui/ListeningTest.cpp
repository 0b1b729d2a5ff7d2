#include "ListeningFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/UserDefaults.h"
#include "platform/speech/DictationTransaction.h"
#include "platform/ui/Animations.h"
#include "platform/ui/EqualizerBarsView.h"
#include "platform/ui/NoticeBar.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/WaveformView.h"
#include "services/KLRecognizer.h"
#include "services/KLTranslator.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

namespace {

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }
QString text1() { return pair()->text1().value_or(QStringLiteral("<absent>")); }

// listen → recording began → recording finished → result, per edition: what the user sees at each moment and
// where the recognised text goes.
TEST_F(ListeningTest, ADictationRunsItsCourseOnTheScreenPerEdition)
{
    struct Case {
        const char* edition;
        QStringList trace;
        const char* shownText; // in the main scene's source view, or null when the edition opens the editing scene
        const char* text1;     // of the current pair afterwards
        bool opensEditingScene;
        QStringList translated;
    };
    const QString connecting = localized("Connecting");
    const QString listening = localized("Listening");
    const QString processing = localized("Processing");
    const QString start = localized("Start");
    auto line = [](const QString& moment, const QString& notice, const char* stop, const char* image,
                   const QString& title = {}) {
        return QStringLiteral("%1 notice=%2 stop=%3 image=%4 title=%5")
            .arg(moment, notice, QLatin1String(stop), QLatin1String(image), title);
    };
    const std::vector<Case> cases{
        {"DM",
         {line("listen", connecting, "shown", ""), line("began", listening, "shown", "StopRecording"),
          line("finished", processing, "hidden", "StartRecording"), line("result", "", "hidden", "StartRecording")},
         "good morning",
         "good morning", // the pair follows the source view
         false,
         {}},
        {"ZE",
         {line("listen", connecting, "shown", ""), line("began", listening, "shown", "StopRecording"),
          line("finished", processing, "hidden", "StartRecording"), line("result", "", "hidden", "StartRecording")},
         "good morning",
         "good morning",
         false,
         {}},
        {"HN",
         {line("listen", "", "shown", ""), line("began", "", "shown", "StopRecording"),
          line("finished", "", "hidden", "StartRecording"), line("result", "", "hidden", "StartRecording")},
         "good morning",
         "good morning",
         false,
         {}},
        {"YD",
         {line("listen", "", "shown", "", connecting), line("began", "", "shown", "StopRecording", listening),
          line("finished", "", "hidden", "StartRecording", processing),
          line("result", "", "hidden", "StartRecording", start)},
         nullptr,
         "good morning",
         true,
         {}},
        {"JW",
         {line("listen", "", "shown", ""), line("began", "", "shown", "StopRecording"),
          line("finished", "", "hidden", "StartRecording"), line("result", "", "hidden", "StartRecording")},
         nullptr,
         "good morning",
         true,
         {}},
        {"GZ",
         {line("listen", "", "shown", ""), line("began", "", "shown", "StopRecording", "I'm lisning"),
          line("finished", "", "hidden", "StartRecording", "I'm lisning"),
          line("result", "", "hidden", "StartRecording", "I'm lisning")},
         nullptr,
         "good morning",
         true,
         {"good morning"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        useEditionWithSpeech(QString::fromLatin1(c.edition), 8.0);
        const int sentBefore = int(service->requests().size());
        const int heardBefore = int(recognition->requests().size());
        ListeningScreen* screen = showListeningScreen();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(dictate(screen));
        EXPECT_EQ(screen->trace, c.trace);
        if (c.shownText)
            EXPECT_EQ(screen->txtL1()->toPlainText(), QLatin1String(c.shownText));
        EXPECT_EQ(text1(), QLatin1String(c.text1));
        EXPECT_EQ(screen->presentedViewController() != nullptr, c.opensEditingScene);
        EXPECT_TRUE(takeAlerts(screen).isEmpty());
        if (!c.translated.isEmpty())
            ASSERT_TRUE(service->waitForRequests(sentBefore + int(c.translated.size())));
        EXPECT_EQ(sentTexts().mid(sentBefore), c.translated);
        EXPECT_EQ(recognition->requests().size(), heardBefore + 1);
        m_windows.clear();
        QTest::qWait(10);
    }
}

// The ways a dictation fails: what is shown, and that every control returns to rest.
TEST_F(ListeningTest, AFailedDictationIsShownAndTheControlsReturnToRest)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool cancelWhileRecording;
        QStringList moments;
        QStringList alerts; // text | informative text
    };
    auto reply = [this](int status, QByteArray body) {
        recognition->setHandler([status, body](const LoopbackHttpServer::Request&) {
            LoopbackHttpServer::Response response;
            response.status = status;
            response.body = body;
            return response;
        });
    };
    const QString error = localized("Error");
    const std::vector<Case> cases{
        {"no session: the start fails",
         [] { UserDefaults::standard().removeObjectForKey(QStringLiteral("SpeechAppKey")); },
         false,
         {"listen", "failure"},
         {error + " | Failed to start recognition"}},
        {"the service fails",
         [&] { reply(500, "{}"); },
         false,
         {"listen", "began", "finished", "failure"},
         {error + " | Cloud transaction reported an error."}},
        {"nothing recognised",
         [&] { reply(200, "{}"); },
         false,
         {"listen", "began", "finished", "result"},
         {localized("PleaseTryAgain") + " | "}},
        {"cancelled while recording: no alert", [] {}, true, {"listen", "began", "finished", "failure"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useEditionWithSpeech(QStringLiteral("DM"), c.cancelWhileRecording ? 1.0 : 4.0);
        c.prepare();
        ListeningScreen* screen = showListeningScreen();
        ASSERT_TRUE(screen);
        screen->btnListen()->click();
        screen->note(QStringLiteral("listen"));
        EXPECT_TRUE(screen->btnCancelListening()->isVisibleTo(screen->view()));
        if (c.cancelWhileRecording) {
            ASSERT_TRUE(waitFor([screen] { return screen->trace.size() == 2; }));
            screen->btnCancelListening()->click();
            EXPECT_EQ(NoticeBar::shared().text(), QString()) << "the notice goes at once";
        }
        ASSERT_TRUE(waitFor([screen] { return ended(screen); }));
        QStringList moments;
        for (const QString& line : screen->trace)
            moments << line.section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(moments, c.moments);
        EXPECT_EQ(takeAlerts(screen), c.alerts);
        EXPECT_FALSE(NoticeBar::shared().isShowing());
        EXPECT_FALSE(screen->btnStopListening()->isVisibleTo(screen->view()));
        EXPECT_FALSE(screen->btnCancelListening()->isVisibleTo(screen->view()));
        EXPECT_EQ(KLRecognizer::sharedInstance()->state(), 0);
        EXPECT_TRUE(waitFor([screen] { return Animations::alpha(screen->btnTranslate()) == 1.0; }))
            << "the translate button faded back in";
        m_windows.clear();
        QTest::qWait(10);
    }
}

// A failure with a suggestion shows two alerts, one at a time: the suggestion once the error's is closed.
// A cancel's suggestion shows at once.
TEST_F(ListeningTest, ASuggestionFollowsTheErrorsAlert)
{
    useEditionWithSpeech(QStringLiteral("DM"));
    ListeningScreen* screen = showListeningScreen();
    ASSERT_TRUE(screen);
    KLRecognizer* recognizer = KLRecognizer::sharedInstance();
    screen->recognizer(recognizer, SpeechError(SpeechError::Code::CloudTransaction), QStringLiteral("Speak closer"));
    EXPECT_EQ(takeAlerts(screen), (QStringList{localized("Error") + " | Cloud transaction reported an error."}));
    EXPECT_EQ(takeAlerts(screen), (QStringList{localized("Suggestion") + " | Speak closer"}));
    EXPECT_EQ(takeAlerts(screen), QStringList());
    screen->recognizer(recognizer, SpeechError(SpeechError::Code::Cancelled), QStringLiteral("Try again later"));
    EXPECT_EQ(takeAlerts(screen), (QStringList{localized("Suggestion") + " | Try again later"}));
}

// What the listen button does in each state of the recognizer, online and offline.
TEST_F(ListeningTest, ListenFollowsTheRecognizersStateAndTheNetwork)
{
    struct Case {
        const char* name;
        int state; // 0, 1 and 3 set directly; 2 is a real recording
        bool offline;
        bool starts; // a new dictation reaches the service
        bool shows;  // "Connecting" and the stop and cancel buttons
        bool stops;  // the recording ends
        bool alert;  // the network alert
    };
    const Case cases[] = {
        {"idle", 0, false, true, true, false, false},
        {"idle, offline", 0, true, false, false, false, true},
        {"requested: shown anew, nothing started", 1, false, false, true, false, false},
        {"recording: stops", 2, false, false, false, true, false},
        {"recording, offline: goes on", 2, true, false, false, false, true},
        {"awaiting the result: shown anew, nothing started", 3, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A tenth of real speed: the spoken sentence records far longer than the checks take, however busy the
        // machine is, unless it is stopped.
        useEditionWithSpeech(QStringLiteral("DM"), 0.1);
        ListeningScreen* screen = showListeningScreen();
        ASSERT_TRUE(screen);
        KLRecognizer* recognizer = KLRecognizer::sharedInstance();
        if (c.state == 2) {
            screen->btnListen()->click();
            ASSERT_TRUE(waitFor([recognizer] { return recognizer->state() == 2; }));
        } else {
            recognizer->setState(KLRecognizer::State(c.state));
        }
        screen->dismissNotification();
        screen->btnStopListening()->hide();
        screen->btnCancelListening()->hide();
        screen->setNoInternet(c.offline);
        const int transactions = recognizer->nuanceRecognizer() ? 1 : 0;

        screen->btnListen()->click();

        EXPECT_EQ(NoticeBar::shared().text() == localized("Connecting"), c.shows);
        EXPECT_EQ(screen->btnStopListening()->isVisibleTo(screen->view()), c.shows);
        EXPECT_EQ(screen->btnCancelListening()->isVisibleTo(screen->view()), c.shows);
        EXPECT_EQ(!takeAlerts(screen).isEmpty(), c.alert);
        EXPECT_EQ(recognizer->nuanceRecognizer() && !transactions, c.starts);
        if (c.state == 2) {
            // A stop reports the recording's end through a queued call made during the click; a queued call made
            // now runs after it, so once it has run the trace shows whether the click stopped the recording.
            bool pastTheReport = false;
            QTimer::singleShot(0, [&pastTheReport] { pastTheReport = true; });
            ASSERT_TRUE(waitFor([&pastTheReport] { return pastTheReport; }));
            EXPECT_EQ(screen->trace.join(' ').contains("finished"), c.stops);
        } else if (!c.starts) {
            EXPECT_EQ(recognizer->state(), c.state);
        }
        recognizer->cancelRecognition();
        ASSERT_TRUE(waitFor([recognizer] { return !recognizer->nuanceRecognizer(); }));
        takeAlerts(screen);
        m_windows.clear();
        QTest::qWait(10);
    }
}

// In edition DM the dictated text goes in at the caret of the source view, which the pair follows, and Translate
// can take it at once even after the pair's last text was translated.
TEST_F(ListeningTest, DMDictatesAtTheCaretAndTranslatesAtOnce)
{
    useEditionWithSpeech(QStringLiteral("DM"));
    ListeningScreen* screen = showListeningScreen();
    ASSERT_TRUE(screen);
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hello world"));
    screen->txtL1()->setPlainText(QStringLiteral("Hello world"));
    screen->translate(screen->btnTranslate());
    ASSERT_TRUE(service->waitForRequests(1));
    ASSERT_TRUE(waitFor([] { return !KLTranslator::sharedInstance()->canPerformTranslation(); }));
    ASSERT_TRUE(waitFor([screen] { return !screen->btnTranslate()->isEnabled(); })) << "nothing new to translate";

    QTextCursor caret = screen->txtL1()->textCursor();
    caret.setPosition(5);
    screen->txtL1()->setTextCursor(caret);
    ASSERT_TRUE(dictate(screen));
    EXPECT_EQ(screen->txtL1()->toPlainText(), QStringLiteral("Hello good morning world"));
    EXPECT_EQ(text1(), QStringLiteral("Hello good morning world")) << "the pair follows the source view";
    ASSERT_TRUE(screen->btnTranslate()->isEnabled());
    screen->btnTranslate()->click();
    ASSERT_TRUE(service->waitForRequests(2));
    EXPECT_EQ(sentTexts().last(), QStringLiteral("Hello good morning world"));
}

// How far the most changed pixel moved in grey level between two pictures of one place.
int largestGreyChange(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))));
    return largest;
}

// In DM's editing scene the scene's own buttons wait while the microphone records.
TEST_F(ListeningTest, DMLocksTheEditingScenesButtonsWhileRecording)
{
    // A tenth of real speed: the input outlasts the checks however busy the machine is; the user stops it.
    useEditionWithSpeech(QStringLiteral("DM"), 0.1);
    ListeningScreen* main = showListeningScreen();
    ASSERT_TRUE(main);
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hi"));
    auto* second = dynamic_cast<ListeningScreen*>(openEditingScene(main, 1));
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->btnListenInAccessory());
    const std::vector<QAbstractButton*> locked{second->btnDone(), second->btnCancel(), second->btnClearInAccessory()};
    // How strongly a button stands out from the scene behind it, as the user sees it: a faded one hardly does.
    auto standsOut = [second](QWidget* button) {
        auto look = [&] {
            return second->view()->grab(QRect(button->mapTo(second->view(), QPoint(0, 0)), button->size())).toImage();
        };
        const QImage with = look();
        Animations::setAlpha(button, 0.0);
        const QImage without = look();
        Animations::setAlpha(button, 1.0);
        return largestGreyChange(with, without);
    };
    std::vector<int> usable;
    for (QAbstractButton* button : locked)
        usable.push_back(standsOut(button));
    second->btnListenInAccessory()->click();
    ASSERT_TRUE(waitFor([second] { return second->trace.size() == 1; }));
    // The listen image's cross-dissolve lays a snapshot of the old look over the scene until it has run.
    ASSERT_TRUE(
        waitFor([second] { return !second->view()->findChild<QWidget*>(QStringLiteral("CrossDissolveSnapshot")); }));
    ASSERT_EQ(KLRecognizer::sharedInstance()->state(), KLRecognizer::Recording);
    for (size_t i = 0; i < locked.size(); ++i) {
        SCOPED_TRACE(locked[i]->objectName().toStdString());
        EXPECT_FALSE(locked[i]->isEnabled());
        EXPECT_LE(standsOut(locked[i]), usable[i] / 2) << "a button that takes no click looks it";
    }
    EXPECT_EQ(second->btnListenInAccessory()->property("imageName").toString(), QStringLiteral("StopRecordingSmall"));
    KLRecognizer* recognizer = KLRecognizer::sharedInstance();
    ASSERT_TRUE(waitFor([recognizer] {
        return recognizer->nuanceRecognizer() && !recognizer->nuanceRecognizer()->recordedAudio().isEmpty();
    })) << "something to send";
    second->btnListenInAccessory()->click();
    ASSERT_TRUE(waitFor([second] { return ended(second); }));
    EXPECT_TRUE(second->btnDone()->isEnabled());
    EXPECT_TRUE(second->btnCancel()->isEnabled());
    EXPECT_TRUE(second->btnClearInAccessory()->isEnabled());
    EXPECT_EQ(second->txtL1()->toPlainText(), QStringLiteral("Hi good morning")) << "at the caret, after the text";
    EXPECT_TRUE(main->trace.isEmpty()) << "the editing scene took the reports";
}

// Listen, then open the editing scene while the recording runs: the dictation stays the main scene's, whose
// result goes into the open editing scene at its caret, and whose controls are at rest when the user cancels back
// to it; in DM typed text translates at once.
TEST_F(ListeningTest, ADictationOutlivesTheEditingSceneOpenedDuringIt)
{
    struct Case {
        const char* edition;
        const char* mainText;    // the main scene's source view after the result
        const char* editingText; // the open editing scene's source view after the result
    };
    const Case cases[] = {{"DM", "Hi", "Hi good morning"}, {"JW", "Hi", "Hi good morning"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        // A tenth of real speed: the input outlasts opening the scene however busy the machine is; the recording
        // is stopped below once the scene is open.
        useEditionWithSpeech(QString::fromLatin1(c.edition), 0.1);
        ListeningScreen* main = showListeningScreen();
        ASSERT_TRUE(main);
        setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hi"));
        main->updateUIFromNode();
        main->btnListen()->click();
        ASSERT_TRUE(waitFor([main] { return main->trace.size() == 1; })) << "recording began";
        auto* second = dynamic_cast<ListeningScreen*>(openEditingScene(main, 1));
        ASSERT_TRUE(second);
        KLRecognizer* recognizer = KLRecognizer::sharedInstance();
        EXPECT_EQ(recognizer->state(), KLRecognizer::Recording) << "opening the scene does not end the recording";
        ASSERT_TRUE(waitFor([recognizer] {
            return recognizer->nuanceRecognizer() && !recognizer->nuanceRecognizer()->recordedAudio().isEmpty();
        })) << "something to send";
        recognizer->stopRecognition();
        ASSERT_TRUE(waitFor([recognizer] { return !recognizer->nuanceRecognizer(); }));
        ASSERT_TRUE(waitFor([main] { return ended(main); })) << "the result reached the main scene";
        EXPECT_TRUE(second->trace.isEmpty()) << "the editing scene did not start this dictation";
        EXPECT_EQ(main->presentedViewController(), second);
        EXPECT_EQ(second->presentedViewController(), nullptr) << "no second editing scene";
        EXPECT_EQ(main->txtL1()->toPlainText(), QString::fromLatin1(c.mainText));
        EXPECT_EQ(second->txtL1()->toPlainText(), QString::fromLatin1(c.editingText));

        QPointer<QWidget> editing(second->view());
        second->btnCancel()->click();
        ASSERT_TRUE(waitFor([&] { return !editing; }));
        QStringList moments;
        for (const QString& line : main->trace)
            moments << line.section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(moments, (QStringList{"began", "finished", "result"}));
        EXPECT_EQ(main->btnListen()->property("imageName").toString(), QStringLiteral("StartRecording"));
        EXPECT_FALSE(main->btnStopListening()->isVisibleTo(main->view()));
        EXPECT_FALSE(main->btnCancelListening()->isVisibleTo(main->view()));
        EXPECT_NE(NoticeBar::shared().text(), localized("Listening"));
        if (QByteArray(c.edition) == "DM") {
            EXPECT_FALSE(NoticeBar::shared().isShowing());
            EXPECT_TRUE(waitFor([main] { return Animations::alpha(main->btnTranslate()) == 1.0; }));
            EXPECT_TRUE(main->btnTranslate()->isVisibleTo(main->view()));
            main->txtL1()->setPlainText(QStringLiteral("Typed at once"));
            ASSERT_TRUE(main->btnTranslate()->isEnabled());
            const int before = int(service->requests().size());
            main->btnTranslate()->click();
            ASSERT_TRUE(service->waitForRequests(before + 1));
            EXPECT_EQ(sentTexts().last(), QStringLiteral("Typed at once"));
        }
        m_windows.clear();
        QTest::qWait(10);
    }
}

// The course of a user of DM who types, dictates, opens the source's editing scene while the microphone records
// and types there: the editing scene opens on the text as typed with the caret after it, the result lands at
// that caret, Done keeps the dictation with the typing, and Cancel leaves the main scene as it was.
TEST_F(ListeningTest, DMDictationDuringTheEditingSceneLandsThereAndDoneKeepsIt)
{
    struct Case {
        const char* close;
        const char* mainText; // after the editing scene has closed
        const char* sent;     // the next translation request
        bool translatesOnReturn;
    };
    const Case cases[] = {
        {"Done", "Start typed in edit good morning", "Start typed in edit good morning", true},
        {"Cancel", "Start ", "Start", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.close);
        // A quarter of real time: the recording outlasts the opening of the scene and the typing there.
        useEditionWithSpeech(QStringLiteral("DM"), 0.25);
        ListeningScreen* main = showListeningScreen();
        ASSERT_TRUE(main);
        QTest::keyClicks(main->txtL1(), QStringLiteral("Start "));
        main->btnListen()->click();
        ASSERT_TRUE(waitFor([main] { return main->trace.size() == 1; })) << "recording began";

        auto* second = dynamic_cast<ListeningScreen*>(openEditingScene(main, 1));
        ASSERT_TRUE(second);
        EXPECT_EQ(second->txtL1()->toPlainText(), QStringLiteral("Start ")) << "carried as typed";
        EXPECT_EQ(second->txtL1()->textCursor().position(), 6) << "the caret after the text";
        QTest::keyClicks(second->txtL1(), QStringLiteral(" typed in edit"));
        ASSERT_EQ(KLRecognizer::sharedInstance()->state(), KLRecognizer::Recording) << "typed while recording";
        ASSERT_TRUE(waitFor([main] { return ended(main); }));
        EXPECT_EQ(second->txtL1()->toPlainText(), QStringLiteral("Start typed in edit good morning"));
        EXPECT_EQ(main->txtL1()->toPlainText(), QStringLiteral("Start "));

        const int before = int(service->requests().size());
        QPointer<QWidget> editing(second->view());
        (c.close == QByteArray("Done") ? second->btnDone() : second->btnCancel())->click();
        ASSERT_TRUE(waitFor([&] { return !editing; }));
        EXPECT_EQ(main->txtL1()->toPlainText(), QString::fromLatin1(c.mainText));
        if (!c.translatesOnReturn) {
            // A re-translation on return would start from a timer set as the main scene came back; this later one
            // runs after it would have.
            bool pastTheReturn = false;
            QTimer::singleShot(400, Qt::PreciseTimer, [&pastTheReturn] { pastTheReturn = true; });
            ASSERT_TRUE(waitFor([&pastTheReturn] { return pastTheReturn; }));
            EXPECT_FALSE(KLTranslator::sharedInstance()->isTranslating());
            EXPECT_EQ(service->requests().size(), before);
            EXPECT_EQ(main->txtL1()->toPlainText(), QString::fromLatin1(c.mainText));
            main->btnTranslate()->click();
        }
        ASSERT_TRUE(service->waitForRequests(before + 1));
        EXPECT_EQ(sentTexts().mid(before), QStringList{QString::fromLatin1(c.sent)});
        EXPECT_FALSE(main->btnStopListening()->isVisibleTo(main->view()));
        EXPECT_FALSE(main->btnCancelListening()->isVisibleTo(main->view()));
        EXPECT_EQ(main->btnListen()->property("imageName").toString(), QStringLiteral("StartRecording"));
        EXPECT_TRUE(takeAlerts(main).isEmpty());
        m_windows.clear();
        QTest::qWait(10);
    }
}

// The editing scene closes while the microphone still records: the main scene shows the dictation's stop and
// cancel buttons again, keeps them through the translation that the return starts, stops with them, and takes the
// result after its text, whether the dictation began there (DM) or in the editing scene (QX, which does not lock
// the editing scene's buttons while recording).
TEST_F(ListeningTest, ClosingTheEditingSceneDuringADictationGivesItsControlsBack)
{
    struct Case {
        const char* edition;
        bool listensInEditingScene;
    };
    const Case cases[] = {{"DM", false}, {"QX", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        // A quarter of real time: the sentence records for eight seconds unless it is stopped.
        useEditionWithSpeech(QString::fromLatin1(c.edition), 0.25);
        ListeningScreen* main = showListeningScreen();
        ASSERT_TRUE(main);
        QTest::keyClicks(main->txtL1(), QStringLiteral("Hi"));
        if (!c.listensInEditingScene)
            main->btnListen()->click();
        auto* second = dynamic_cast<ListeningScreen*>(openEditingScene(main, 1));
        ASSERT_TRUE(second);
        if (c.listensInEditingScene)
            second->btnListenInAccessory()->click();
        ListeningScreen* listening = c.listensInEditingScene ? second : main;
        ASSERT_TRUE(waitFor([listening] { return listening->trace.size() == 1; })) << "recording began";
        QTest::keyClicks(second->txtL1(), QStringLiteral(" typed"));

        const int before = int(service->requests().size());
        QPointer<QWidget> editing(second->view());
        second->btnDone()->click();
        ASSERT_TRUE(waitFor([&] { return !editing; }));
        KLRecognizer* recognizer = KLRecognizer::sharedInstance();
        ASSERT_EQ(recognizer->state(), KLRecognizer::Recording);
        auto showsListening = [main] {
            return main->btnStopListening()->isVisibleTo(main->view())
                   && main->btnCancelListening()->isVisibleTo(main->view())
                   && main->btnListen()->property("imageName").toString() == QStringLiteral("StopRecording")
                   && Animations::alpha(main->btnTranslate()) == 0.0;
        };
        EXPECT_TRUE(showsListening());
        ASSERT_TRUE(service->waitForRequests(before + 1)) << "the changed text translates on return";
        EXPECT_EQ(sentTexts().mid(before), QStringList{"Hi typed"});
        ASSERT_TRUE(waitFor([] { return pair()->text2() == QStringLiteral("es:Hi typed"); }));
        ASSERT_EQ(recognizer->state(), KLRecognizer::Recording);
        EXPECT_TRUE(showsListening()) << "the translation's refresh keeps them";

        main->btnStopListening()->click();
        ASSERT_TRUE(waitFor([main] { return ended(main); }));
        EXPECT_EQ(main->txtL1()->toPlainText(), QStringLiteral("Hi typed good morning")) << "after the text";
        EXPECT_FALSE(main->btnStopListening()->isVisibleTo(main->view()));
        EXPECT_FALSE(main->btnCancelListening()->isVisibleTo(main->view()));
        EXPECT_EQ(main->btnListen()->property("imageName").toString(), QStringLiteral("StartRecording"));
        EXPECT_TRUE(waitFor([main] { return Animations::alpha(main->btnTranslate()) == 1.0; }));
        EXPECT_TRUE(takeAlerts(main).isEmpty());
        m_windows.clear();
        QTest::qWait(10);
    }
}

// A main scene with unit images (tags 12 down to 1) beside the listen button.
QByteArray mainSceneWithUnits(int count)
{
    QFile file(TestEnvironment::sourceResources() + QStringLiteral("/storyboards/Dragoman/Main.ui"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray scene = file.readAll();
    QByteArray units;
    for (int tag = count; tag >= 1; --tag)
        units += QStringLiteral("<item><widget class=\"QLabel\" name=\"volumeUnit%1\"><property name=\"tag\" "
                                "stdset=\"0\"><number>%1</number></property><property name=\"text\"><string>|"
                                "</string></property></widget></item>")
                     .arg(tag)
                     .toUtf8();
    const QByteArray anchor = "<spacer name=\"toolSpacer1\">";
    const qsizetype at = scene.indexOf(anchor);
    if (at < 0)
        return {};
    return scene.insert(at - qsizetype(strlen("<item>")), units);
}

int litUnits(const KLViewController* screen)
{
    int lit = 0;
    for (QLabel* unit : screen->volumeUnits())
        lit += unit->isVisibleTo(screen->view()) ? 1 : 0;
    return lit;
}

// JW's unit meter is made at load over the scene's units, all dark; it lights by the speaker's level while
// recording and goes dark again when recording ends.
TEST_F(ListeningTest, JWLightsItsUnitsWhileRecording)
{
    const QByteArray scene = mainSceneWithUnits(12);
    ASSERT_FALSE(scene.isEmpty());
    useEditionWithSpeech(QStringLiteral("JW"), 1.0, {{QStringLiteral("storyboards/Dragoman/Main.ui"), scene}});
    ListeningScreen* screen = showListeningScreen();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->vuMeter());
    EXPECT_EQ(screen->vuMeter()->vuMeterType(), KLVuMeter::UnitImages);
    ASSERT_EQ(screen->vuMeter()->orderedVolumeUnits().size(), 12);
    EXPECT_EQ(screen->vuMeter()->orderedVolumeUnits().front()->objectName(), QStringLiteral("volumeUnit1"));
    EXPECT_EQ(litUnits(screen), 0);
    EXPECT_EQ(screen->audioLevelForVuMeter(), 0.0f);

    screen->btnListen()->click();
    screen->note(QStringLiteral("listen"));
    EXPECT_EQ(litUnits(screen), 0) << "no level before recording";
    int mostLit = 0;
    ASSERT_TRUE(waitFor([&] {
        mostLit = std::max(mostLit, litUnits(screen));
        return screen->trace.size() >= 3;
    }));
    EXPECT_GT(mostLit, 3);
    // Units lit by a level the meter read, not by one this loop happened to see.
    EXPECT_LE(mostLit, int(screen->loudestForMeter) / 5);
    EXPECT_EQ(litUnits(screen), 0) << "dark once recording has finished";
    EXPECT_FALSE(screen->vuMeter()->isTickPending());
    ASSERT_TRUE(waitFor([screen] { return ended(screen); }));
}

// PY's bars are made at load in the text container and show only while recording.
TEST_F(ListeningTest, PYShowsItsBarsWhileRecording)
{
    useEditionWithSpeech(QStringLiteral("PY"), 1.0);
    ListeningScreen* screen = showListeningScreen();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->vuMeter());
    EqualizerBarsView* bars = screen->vuMeter()->equalizer();
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->parentWidget(), screen->viewContainer());
    EXPECT_EQ(bars->numberOfBars(), 5);
    EXPECT_EQ(bars->geometry().center(), screen->viewContainer()->rect().center());
    EXPECT_FALSE(bars->isVisible());
    screen->btnListen()->click();
    ASSERT_TRUE(waitFor([screen] { return screen->trace.size() == 1; }));
    EXPECT_TRUE(bars->isVisible());
    EXPECT_TRUE(bars->isAnimating());
    ASSERT_TRUE(waitFor([screen] { return screen->trace.size() == 2; }));
    EXPECT_FALSE(bars->isVisible());
    EXPECT_FALSE(bars->isAnimating());
    ASSERT_TRUE(waitFor([screen] { return ended(screen); }));
}

// GZ makes a waveform over the pressed button at each dictation; the one before goes, views and all.
TEST_F(ListeningTest, GZReplacesItsWaveformAtEachDictation)
{
    useEditionWithSpeech(QStringLiteral("GZ"), 8.0);
    ListeningScreen* screen = showListeningScreen();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->vuMeter());
    QAbstractButton* listen = screen->btnListen();
    listen->click();
    EXPECT_EQ(pair()->activeComponent(), 2) << "a listen button without tag 5 makes side 2 active";
    ASSERT_TRUE(waitFor([screen] { return ended(screen); }));
    QPointer<KLVuMeter> first = screen->vuMeter();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->vuMeterType(), KLVuMeter::Waveform);
    ASSERT_TRUE(first->wave());
    EXPECT_EQ(first->wave()->parentWidget(), listen);

    // The editing scene opened with the result; back on the main scene, a second dictation.
    screen->dismissViewControllerAnimated(false);
    ASSERT_TRUE(waitFor([screen] { return !screen->presentedViewController(); }));
    Outlets::setTag(listen, 5);
    screen->trace.clear();
    listen->click();
    EXPECT_EQ(pair()->activeComponent(), 1);
    EXPECT_FALSE(first) << "the first meter is gone";
    ASSERT_TRUE(screen->vuMeter());
    EXPECT_EQ(listen->findChildren<WaveformView*>().size(), 1);
    ASSERT_TRUE(waitFor([screen] { return ended(screen); }));
}

// Edition DM has no meter.
TEST_F(ListeningTest, DMHasNoMeter)
{
    useEditionWithSpeech(QStringLiteral("DM"));
    ListeningScreen* screen = showListeningScreen();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(dictate(screen));
    EXPECT_FALSE(screen->vuMeter());
    EXPECT_TRUE(screen->view()->findChildren<WaveformView*>().isEmpty());
    EXPECT_TRUE(screen->view()->findChildren<EqualizerBarsView*>().isEmpty());
}

}
