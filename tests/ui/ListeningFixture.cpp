/*
 * Adds a main screen subclass and a test fixture for dictation tests. The screen writes a line to
 * trace at each recognition event and adds each speech synthesis callback to spoken. Every
 * override calls the KLViewController version first, so each record shows the state after the base
 * handled the event. The fixture serves a fixed transcript from a loopback server, makes a spoken
 * WAV, and, in useEditionWithSpeech, points the speech and translation defaults at the servers and
 * feeds the WAV to dictation. dictate presses a button and waits until trace ends in a result or a
 * failure.
 */
#include "ListeningFixture.h"

#include "platform/SpeechFixtures.h"

#include "platform/UserDefaults.h"
#include "platform/speech/DictationInput.h"
#include "platform/ui/NoticeBar.h"
#include "platform/ui/Storyboard.h"

#include <algorithm>

// Writes one line: the moment, the shared notice text, whether the stop button is visible within
// this view, and the listen button's imageName property and title. A missing button gives "hidden"
// or empty fields.
void ListeningScreen::note(const QString& moment)
{
    QAbstractButton* listen = btnListen();
    trace << QStringLiteral("%1 notice=%2 stop=%3 image=%4 title=%5")
                 .arg(moment, NoticeBar::shared().text(),
                      btnStopListening() && btnStopListening()->isVisibleTo(view()) ? QStringLiteral("shown")
                                                                                    : QStringLiteral("hidden"),
                      listen ? listen->property("imageName").toString() : QString(),
                      listen ? listen->text() : QString());
}

// Returns the base level unchanged and keeps the highest level seen in loudestForMeter.
float ListeningScreen::audioLevelForVuMeter()
{
    const float level = KLViewController::audioLevelForVuMeter();
    loudestForMeter = std::max(loudestForMeter, level);
    return level;
}

void ListeningScreen::recognizerDidBeginRecording(KLRecognizer* recognizer)
{
    KLViewController::recognizerDidBeginRecording(recognizer);
    note(QStringLiteral("began"));
}

void ListeningScreen::recognizerDidFinishRecording(KLRecognizer* recognizer)
{
    KLViewController::recognizerDidFinishRecording(recognizer);
    note(QStringLiteral("finished"));
}

void ListeningScreen::recognizer(KLRecognizer* recognizer, const std::optional<QString>& results)
{
    // ended() checks for this "result" line, and for the "failure" line below.
    KLViewController::recognizer(recognizer, results);
    note(QStringLiteral("result"));
}

void ListeningScreen::recognizer(KLRecognizer* recognizer, const SpeechError& error,
                                 const std::optional<QString>& suggestion)
{
    KLViewController::recognizer(recognizer, error, suggestion);
    note(QStringLiteral("failure"));
}

void ListeningScreen::speechSynthesizerDidStartSpeechUtterance(SpeechSynthesizer* synthesizer,
                                                               const SpeechUtterance& utterance)
{
    KLViewController::speechSynthesizerDidStartSpeechUtterance(synthesizer, utterance);
    // Each utterance event adds start:, cancel: or finish: before the utterance text, in callback
    // order.
    spoken << QStringLiteral("start:") + utterance.text;
}

void ListeningScreen::speechSynthesizerDidCancelSpeechUtterance(SpeechSynthesizer* synthesizer,
                                                                const SpeechUtterance& utterance)
{
    KLViewController::speechSynthesizerDidCancelSpeechUtterance(synthesizer, utterance);
    spoken << QStringLiteral("cancel:") + utterance.text;
}

void ListeningScreen::speechSynthesizerDidFinishSpeechUtterance(SpeechSynthesizer* synthesizer,
                                                                const SpeechUtterance& utterance)
{
    KLViewController::speechSynthesizerDidFinishSpeechUtterance(synthesizer, utterance);
    spoken << QStringLiteral("finish:") + utterance.text;
}

void ListeningTest::SetUp()
{
    TranslatingTest::SetUp();
    // The storyboard then builds a ListeningScreen wherever a scene asks for KLViewController.
    Storyboard::registerViewControllerClass(QStringLiteral("KLViewController"), [] { return new ListeningScreen(); });
    recognition = std::make_unique<LoopbackHttpServer>();
    ASSERT_TRUE(recognition->listen());
    // Every recognition request gets the same transcript, whatever audio it carries.
    recognition->setHandler([](const LoopbackHttpServer::Request&) {
        return SpeechFixtures::transcriptReply(QStringLiteral("good morning"));
    });
    spokenWav = SpeechFixtures::spokenWav(tempPath(), QStringLiteral("morning"),
                                          QStringLiteral("Good morning, how are you today?"));
    // An empty path means the WAV could not be made, and setup stops.
    ASSERT_FALSE(spokenWav.isEmpty());
}

void ListeningTest::TearDown()
{
    TranslatingTest::TearDown();
    recognition.reset();
}

// Needs SetUp to have run, since it reads the recognition server and spokenWav. It writes the
// service defaults, turns sound effects off, and makes dictation read the WAV at the given speed.
void ListeningTest::useEditionWithSpeech(const QString& edition, double speed, std::map<QString, QByteArray> files)
{
    useEdition(edition, std::move(files));
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setObject(QStringLiteral("GoogleTranslateAPIBaseURL"), service->baseUrl().toString());
    defaults.setObject(QStringLiteral("GoogleTranslateAPITimeout"), 5);
    // Translation asks for a key first; any key does for the loopback service.
    defaults.setObject(QStringLiteral("GoogleTranslateAPIKey"), QStringLiteral("test-key"));
    defaults.setObject(QStringLiteral("SpeechServiceBaseURL"), recognition->baseUrl().toString());
    defaults.setObject(QStringLiteral("SpeechKitID"), QStringLiteral("dragoman-tests"));
    defaults.setObject(QStringLiteral("SpeechAppKey"), QStringLiteral("41497a614b6579"));
    defaults.setBool(QStringLiteral("soundEffects"), false);
    ASSERT_TRUE(DictationInput::useFile(spokenWav, nullptr, speed));
}

// Null when the shown main screen is not a ListeningScreen.
ListeningScreen* ListeningTest::showListeningScreen() { return dynamic_cast<ListeningScreen*>(showMainScreen()); }

// True only when the latest trace line is a result or a failure; a "began", "finished" or "listen"
// line keeps it false.
bool ListeningTest::ended(const ListeningScreen* screen)
{
    return screen && !screen->trace.isEmpty()
           && (screen->trace.last().startsWith(QLatin1String("result"))
               || screen->trace.last().startsWith(QLatin1String("failure")));
}

bool ListeningTest::dictate(ListeningScreen* screen, QAbstractButton* button)
{
    if (!screen)
        return false;
    // Falls back to btnListen when no button is given; returns false without clicking if neither
    // exists.
    QAbstractButton* pressed = button ? button : screen->btnListen();
    if (!pressed)
        return false;
    pressed->click();
    screen->note(QStringLiteral("listen"));
    // Returns what waitFor returns, which is false if no result or failure is recorded in time.
    return waitFor([screen] { return ended(screen); });
}
