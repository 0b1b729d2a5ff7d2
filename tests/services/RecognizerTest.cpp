/*
 * Drives the shared KLRecognizer through dictations against a loopback HTTP server, with a spoken
 * WAV file fed in as audio input, and records every delegate report. The fixture points the
 * settings at the server and sets an application id, a hexadecimal key and sound effects on; by
 * default every request is answered with the transcript "good morning". RecordingDelegate logs
 * each callback with the recognizer's state at that moment. waitUntil pumps the event loop,
 * because reports arrive asynchronously after the call that started them. The tests cover session
 * setup, earcons, end-of-speech mode, the order of states, cancelling, failed starts, odd
 * transcripts and handing over the delegate.
 */
#include "platform/SpeechFixtures.h"
#include "support/TestEnvironment.h"

#include "config/KLConfigurator.h"
#include "model/KLLanguage.h"
#include "platform/UserDefaults.h"
#include "platform/audio/AudioInput.h"
#include "platform/speech/DictationInput.h"
#include "platform/speech/DictationTransaction.h"
#include "platform/speech/Earcon.h"
#include "platform/speech/SpeechSession.h"
#include "services/KLRecognizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <vector>

using namespace SpeechFixtures;

namespace {
// Runs the Qt event loop in slices of at most 10 ms until done holds or ms milliseconds pass. done
// is checked once more at the end, so a condition met in the last slice still counts; the default
// limit is 15 seconds.
bool waitUntil(const std::function<bool()>& done, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Builds the map a KLLanguage is made from. A null asr or tts leaves that key out, which is how
// noDictation gets a language with no ASRCode.
QVariantMap languageEntry(const char* code, const char* asr, const char* tts)
{
    QVariantMap entry{{QStringLiteral("code"), QString::fromLatin1(code)},
                      {QStringLiteral("name"), QStringLiteral("English")},
                      {QStringLiteral("coreName"), QStringLiteral("English")},
                      {QStringLiteral("Translator"), true}};
    if (asr)
        entry.insert(QStringLiteral("ASRCode"), QString::fromLatin1(asr));
    if (tts)
        entry.insert(QStringLiteral("TTSCode"), QString::fromLatin1(tts));
    return entry;
}

// Records each report with the recognizer's state at that moment.
class RecordingDelegate : public QObject, public KLRecognizerDelegate {
public:
    QStringList events;
    std::optional<QString> text;
    QString error;
    bool ended() const
    {
        // The size check keeps last() off an empty list. A dictation counts as ended once its last
        // report is either a result or a failure.
        return events.size() && (events.last().startsWith("result") || events.last().startsWith("failure"));
    }

    // The highest level the recognizer gave, read after each piece of input: a timer that samples it may run too
    // seldom on a busy machine to see any speech.
    float highestLevel = 0.0f;

    // If the recognizer has no nuanceRecognizer, or that object has no AudioInput child, nothing
    // is connected and highestLevel stays 0.
    void recognizerDidBeginRecording(KLRecognizer* r) override
    {
        events << QStringLiteral("began@%1").arg(r->state());
        // Connected after the transaction's own handler, so each reading follows the piece just taken.
        if (AudioInput* input = r->nuanceRecognizer() ? r->nuanceRecognizer()->findChild<AudioInput*>() : nullptr)
            QObject::connect(input, &AudioInput::samplesReady, this,
                             [this, r] { highestLevel = std::max(highestLevel, r->audioLevel()); });
    }
    void recognizerDidFinishRecording(KLRecognizer* r) override
    {
        events << QStringLiteral("finished@%1").arg(r->state());
    }
    void recognizer(KLRecognizer* r, const std::optional<QString>& results) override
    {
        events << QStringLiteral("result@%1").arg(r->state());
        // Stored as given, so an absent transcript stays std::nullopt rather than becoming an
        // empty string.
        text = results;
    }
    void recognizer(KLRecognizer* r, const SpeechError& e, const std::optional<QString>&) override
    {
        events << QStringLiteral("failure@%1").arg(r->state());
        // Only the description is kept; the partial text passed with a failure is ignored.
        error = e.localizedDescription();
    }
};

class RecognizerTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The server must be listening before its baseUrl is written to the settings, and that
        // happens before any recognizer is built.
        ASSERT_TRUE(server.listen());
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setObject(QStringLiteral("SpeechServiceBaseURL"), server.baseUrl().toString());
        defaults.setObject(QStringLiteral("SpeechKitID"), QStringLiteral("dragoman-tests"));
        // The key must be hexadecimal; a later test shows that a non-hex key leaves the recognizer
        // without a session.
        defaults.setObject(QStringLiteral("SpeechAppKey"), QStringLiteral("41497a614b6579"));
        defaults.setBool(QStringLiteral("soundEffects"), true);
        server.setHandler(
            [](const LoopbackHttpServer::Request&) { return transcriptReply(QStringLiteral("good morning")); });
    }
    KLRecognizer* recognizer()
    {
        // The shared instance is re-initialised on every call, so each test and row rereads the
        // current settings and bundle; the fixture's delegate is then set again.
        KLRecognizer* r = KLRecognizer::sharedInstance()->initWithSpeechProvider(0);
        r->setDelegate(&delegate);
        return r;
    }
    void useSpeech(double speed = 8.0)
    {
        // Tests that must act during the recording pass a speed of 1.0; the default of 8.0 is used
        // where only the outcome is checked.
        const QString wav =
            spokenWav(tempPath(), QStringLiteral("morning"), QStringLiteral("Good morning, how are you today?"));
        ASSERT_TRUE(DictationInput::useFile(wav, nullptr, speed));
    }

    LoopbackHttpServer server;
    RecordingDelegate delegate;
    KLLanguage english{languageEntry("en_GB", "en-GB", "en-GB")};
    // Has a TTSCode but no ASRCode, which makes it a language that cannot be dictated.
    KLLanguage noDictation{languageEntry("la_VA", nullptr, "la")};
};
}

TEST_F(RecognizerTest, SessionFromTheSettingsAndConfiguration)
{
    EXPECT_EQ(KLRecognizer::sharedInstance(), KLRecognizer::sharedInstance());
    // With no SpeechServiceHost set, the id becomes the user part of an https address on port 443
    // at the default host.
    EXPECT_EQ(KLRecognizer::serviceAddress(QStringLiteral("my-id")),
              QStringLiteral("https://my-id@speech.googleapis.com:443"));
    UserDefaults::standard().setObject(QStringLiteral("SpeechServiceHost"), QStringLiteral("asr.example.org"));
    EXPECT_EQ(KLRecognizer::serviceAddress(QStringLiteral("my-id")),
              QStringLiteral("https://my-id@asr.example.org:443"));

    KLRecognizer* r = recognizer();
    ASSERT_TRUE(r->session());
    EXPECT_EQ(r->session()->applicationId(), QStringLiteral("dragoman-tests"));
    EXPECT_EQ(r->configurator(), KLConfigurator::sharedInstance());
    EXPECT_EQ(r->state(), 0);

    // Another provider only stores the provider.
    const auto session = r->session();
    // The check after re-initialising shows that Processing is state 3.
    r->setState(KLRecognizer::Processing);
    EXPECT_EQ(r->initWithSpeechProvider(4), r);
    EXPECT_EQ(r->provider(), 4);
    EXPECT_EQ(r->state(), 3);
    EXPECT_EQ(r->session(), session);

    // A key that is not hexadecimal: no session. An empty key keeps the session held.
    UserDefaults::standard().setObject(QStringLiteral("SpeechAppKey"), QStringLiteral("not-hex"));
    // A key that is not hexadecimal clears the session that the fixture's key had created.
    EXPECT_FALSE(r->initWithSpeechProvider(0)->session());
    UserDefaults::standard().setObject(QStringLiteral("SpeechAppKey"), QStringLiteral("00ff"));
    r->initWithSpeechProvider(0);
    const auto kept = r->session();
    ASSERT_TRUE(kept);
    UserDefaults::standard().removeObjectForKey(QStringLiteral("SpeechAppKey"));
    // Once the key is removed, re-initialising keeps the last session rather than dropping it, and
    // provider 0 leaves the state at 0.
    EXPECT_EQ(r->initWithSpeechProvider(0)->session(), kept);
    EXPECT_EQ(r->state(), 0);
}

TEST_F(RecognizerTest, EarconsFollowSoundEffectsAndEdition)
{
    struct Case {
        const char* edition;
        // An invalid QVariant stands for the setting being removed rather than set.
        QVariant soundEffects;
        const char* start;
        const char* end;
        const char* cancel;
    };
    // In the DM edition the earcons follow soundEffects, and a missing setting counts as off and
    // gives "blank". The PY edition gets the real sounds even with sound effects off.
    const std::vector<Case> cases{
        {"DM", true, "earcon_listening", "earcon_done_listening", "earcon_cancel"},
        {"DM", false, "blank", "blank", "blank"},
        {"DM", QVariant(), "blank", "blank", "blank"},
        {"PY", false, "earcon_listening", "earcon_done_listening", "earcon_cancel"},
    };
    QFile plist(TestEnvironment::sourceResources() + QStringLiteral("/Dragoman.plist"));
    ASSERT_TRUE(plist.open(QIODevice::ReadOnly));
    const QByteArray source = plist.readAll();
    for (const Case& c : cases) {
        QByteArray edited = source;
        // QByteArray::replace changes every occurrence of the DM string in the plist source, not
        // just the first.
        edited.replace("<string>DM</string>", QByteArray("<string>") + c.edition + "</string>");
        useBundle(makeBundle({{QStringLiteral("Dragoman.plist"), edited}}));
        if (c.soundEffects.isValid())
            UserDefaults::standard().setBool(QStringLiteral("soundEffects"), c.soundEffects.toBool());
        else
            UserDefaults::standard().removeObjectForKey(QStringLiteral("soundEffects"));
        // Calling recognizer() again rebuilds the session from the bundle and setting just
        // installed.
        const auto session = recognizer()->session();
        ASSERT_TRUE(session);
        // Compares earcons by their file's base name, with an empty name for a null earcon.
        auto name = [](const std::shared_ptr<Earcon>& e) { return e ? QFileInfo(e->path()).baseName() : QString(); };
        EXPECT_EQ(name(session->startEarcon()), QLatin1String(c.start)) << c.edition;
        EXPECT_EQ(name(session->endEarcon()), QLatin1String(c.end)) << c.edition;
        EXPECT_EQ(name(session->cancelEarcon()), QLatin1String(c.cancel)) << c.edition;
        EXPECT_TRUE(session->startEarcon()->isLoaded());
        // Even when all three names are "blank", the start and end earcons must be separate
        // objects.
        EXPECT_NE(session->startEarcon(), session->endEarcon()) << "three separate earcons";
    }
}

TEST_F(RecognizerTest, EndOfSpeechModeFromTheSetting)
{
    useSpeech(1.0);
    // An unset setting and 0 give mode 1; every other value tried, negative or large, gives 3.
    const std::vector<std::pair<QVariant, int>> cases{{QVariant(), 1}, {0, 1}, {1, 3}, {-2, 3}, {7, 3}};
    for (const auto& [setting, mode] : cases) {
        if (setting.isValid())
            UserDefaults::standard().setObject(QStringLiteral("detectEndOfSpeech"), setting);
        else
            UserDefaults::standard().removeObjectForKey(QStringLiteral("detectEndOfSpeech"));
        KLRecognizer* r = recognizer();
        r->recognizeSpeechInLanguage(&english);
        ASSERT_TRUE(r->nuanceRecognizer());
        EXPECT_EQ(r->nuanceRecognizer()->endOfSpeechMode(), mode) << setting.toString().toStdString();
        EXPECT_EQ(r->nuanceRecognizer()->languageCode(), QStringLiteral("en-GB"));
        r->cancelRecognition();
        // The next row waits until the nuanceRecognizer is gone, so every row starts from a fresh
        // transaction.
        ASSERT_TRUE(waitUntil([&] { return !r->nuanceRecognizer(); }));
    }
}

TEST_F(RecognizerTest, DictationRunsThroughTheFourStates)
{
    useSpeech();
    KLRecognizer* r = recognizer();
    EXPECT_EQ(r->audioLevel(), 0.0f);
    r->recognizeSpeechInLanguage(&english);
    // The state is 1 straight after the call, and no report has been made from inside it.
    EXPECT_EQ(r->state(), 1);
    EXPECT_TRUE(delegate.events.isEmpty());
    r->recognizeSpeechInLanguage(&english); // ignored in state 1
    ASSERT_TRUE(waitUntil([&] { return delegate.ended(); }));
    // Each report already sees the next state: recording at 2, finished at 3, and idle at 0 by the
    // time the result arrives.
    EXPECT_EQ(delegate.events, (QStringList{"began@2", "finished@3", "result@0"}));
    EXPECT_EQ(delegate.text, QStringLiteral("good morning"));
    // The bounds are checked against the highest level sampled while the spoken file plays, as
    // seen by the delegate's samplesReady hook.
    EXPECT_GT(delegate.highestLevel, 30.0f);
    EXPECT_LE(delegate.highestLevel, 90.0f);
    EXPECT_FALSE(r->nuanceRecognizer());
    // Exactly one request reaches the server for one dictation.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(RecognizerTest, SecondRequestWhileRecordingStopsIt)
{
    useSpeech(1.0);
    KLRecognizer* r = recognizer();
    r->recognizeSpeechInLanguage(&english);
    ASSERT_TRUE(waitUntil([&] { return r->state() == 2; }));
    // Waits a while into the recording before the second call, which stops the recording and moves
    // to state 3 instead of starting another dictation.
    QTest::qWait(200);
    r->recognizeSpeechInLanguage(&english);
    ASSERT_TRUE(waitUntil([&] { return r->state() == 3; }));
    r->recognizeSpeechInLanguage(&english); // ignored in state 3
    ASSERT_TRUE(waitUntil([&] { return delegate.ended(); }));
    EXPECT_EQ(delegate.events, (QStringList{"began@2", "finished@3", "result@0"}));
    ASSERT_EQ(server.requests().size(), 1);
}

TEST_F(RecognizerTest, CancelEndsWithQueryCancelled)
{
    useSpeech(1.0);
    KLRecognizer* r = recognizer();
    r->stopRecognition();
    r->cancelRecognition(); // no transaction: nothing but state 0
    EXPECT_EQ(r->state(), 0);

    r->recognizeSpeechInLanguage(&english);
    ASSERT_TRUE(waitUntil([&] { return r->state() == 2; }));
    // Cancelling sets state 0 at once, yet the began, finished and failure reports still follow,
    // and no request is sent.
    r->cancelRecognition();
    EXPECT_EQ(r->state(), 0);
    ASSERT_TRUE(waitUntil([&] { return delegate.ended(); }));
    EXPECT_EQ(delegate.events, (QStringList{"began@2", "finished@3", "failure@0"}));
    EXPECT_EQ(delegate.error, QStringLiteral("Query cancelled."));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RecognizerTest, ReportsOfAnEarlierTransactionDoNotTouchANewerOne)
{
    useSpeech();
    KLRecognizer* r = recognizer();
    r->recognizeSpeechInLanguage(&english);
    ASSERT_TRUE(waitUntil([&] { return r->state() == 2; }));
    // Cancel and dictate again at once: the cancelled transaction's late reports must not end the new one.
    r->cancelRecognition();
    r->recognizeSpeechInLanguage(&english);
    EXPECT_EQ(r->state(), 1);
    ASSERT_TRUE(waitUntil([&] { return delegate.events.size() >= 2 && delegate.ended(); }));
    // The second dictation's reports arrive, while the cancelled transaction's finished and
    // failure reports are dropped and only its first began remains.
    EXPECT_EQ(delegate.events, (QStringList{"began@2", "began@2", "finished@3", "result@0"}));
    EXPECT_EQ(delegate.text, QStringLiteral("good morning"));
}

TEST_F(RecognizerTest, WithoutASessionOrTransactionTheStartFailsAndStateReturnsToIdle)
{
    useSpeech();
    struct Case {
        const char* name;
        bool session;
        const KLLanguage* language;
    };
    UserDefaults::standard().removeObjectForKey(QStringLiteral("SpeechAppKey"));
    KLRecognizer* r = recognizer();
    ASSERT_FALSE(r->session());
    // Three ways a start fails: no session, a null language, and a language with no ASRCode.
    for (const Case& c : {Case{"no session", false, &english}, Case{"no language", true, nullptr},
                          Case{"no dictation code", true, &noDictation}}) {
        if (c.session) {
            UserDefaults::standard().setObject(QStringLiteral("SpeechAppKey"), QStringLiteral("00ff"));
            // Setting a hexadecimal key and re-initialising gives the session the later rows need.
            r = recognizer();
        }
        delegate.events.clear();
        r->recognizeSpeechInLanguage(c.language);
        // Even a failing start moves to state 1; the failure is delivered later, when the state is
        // already 0.
        EXPECT_EQ(r->state(), 1) << c.name;
        EXPECT_TRUE(delegate.events.isEmpty()) << c.name << ": not from inside the call";
        ASSERT_TRUE(waitUntil([&] { return delegate.ended(); })) << c.name;
        EXPECT_EQ(delegate.events, (QStringList{"failure@0"})) << c.name;
        EXPECT_EQ(delegate.error, QStringLiteral("Failed to start recognition")) << c.name;
    }
    // A cancel before the failure arrives leaves nothing to report.
    delegate.events.clear();
    r->recognizeSpeechInLanguage(nullptr);
    // Cancelling before the deferred failure arrives suppresses it, and the state is 0.
    r->cancelRecognition();
    QTest::qWait(50);
    EXPECT_TRUE(delegate.events.isEmpty());
    EXPECT_EQ(r->state(), 0);
}

TEST_F(RecognizerTest, AbsentTranscriptReachesTheDelegateAsAbsent)
{
    useSpeech();
    server.setHandler([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response r;
        // A reply with no transcript in it is reported as a result with no value, not as a
        // failure.
        r.body = "{}";
        return r;
    });
    KLRecognizer* r = recognizer();
    r->recognizeSpeechInLanguage(&english);
    ASSERT_TRUE(waitUntil([&] { return delegate.ended(); }));
    EXPECT_EQ(delegate.events.last(), QStringLiteral("result@0"));
    EXPECT_FALSE(delegate.text.has_value());
}

// The recognition reply is JSON too: a half of a surrogate pair escaped on its own reaches the text views and the
// history as U+FFFD, and a whole pair as its character.
TEST_F(RecognizerTest, ALoneHalfOfASurrogatePairInTheTranscriptArrivesAsAReplacementCharacter)
{
    useSpeech();
    server.setHandler([](const LoopbackHttpServer::Request&) {
        // A raw string, so the JSON escapes reach the reply as written. A lone high or low half, a
        // low half before a high one, and a trailing high half each give U+FFFD, while the one
        // ordered pair gives its character.
        return transcriptReply(QStringLiteral(R"(A\ud800B\udc00C\ud83d\ude00D\ude00\ud83dE\ud83d)"));
    });
    KLRecognizer* r = recognizer();
    r->recognizeSpeechInLanguage(&english);
    // Allows 30 seconds instead of the default 15.
    ASSERT_TRUE(waitUntil([&] { return delegate.ended(); }, 30000));
    EXPECT_EQ(delegate.events.last(), QStringLiteral("result@0"));
    EXPECT_EQ(delegate.text, QString::fromUtf16(u"A\uFFFDB\uFFFDC\U0001F600D\uFFFD\uFFFDE\uFFFD"));
}

TEST_F(RecognizerTest, ADestroyedDelegateIsForgotten)
{
    KLRecognizer* r = recognizer();
    {
        RecordingDelegate gone;
        r->setDelegate(&gone);
        EXPECT_EQ(r->delegate(), &gone);
    }
    // Once the delegate object is destroyed, the recognizer reports a null delegate instead of a
    // dangling pointer.
    EXPECT_EQ(r->delegate(), nullptr);
}

// A screen that loads during a dictation re-initialises the recognizer and makes itself the delegate (the
// editing scene does): the dictation goes on, and its reports still reach the screen that started it.
TEST_F(RecognizerTest, ADictationReportsToTheDelegateThatStartedIt)
{
    useSpeech(1.0);
    KLRecognizer* r = recognizer();
    r->recognizeSpeechInLanguage(&english);
    ASSERT_TRUE(waitUntil([&] { return r->state() == 2; }));

    RecordingDelegate later;
    // Re-initialising during a recording keeps the running transaction and state 2, and
    // setDelegate changes only who receives later dictations.
    r->initWithSpeechProvider(0);
    r->setDelegate(&later);
    EXPECT_EQ(r->state(), 2) << "still recording";
    EXPECT_TRUE(r->nuanceRecognizer());
    QTest::qWait(300);
    r->recognizeSpeechInLanguage(&english); // the later screen's listen button stops the recording
    ASSERT_TRUE(waitUntil([&] { return delegate.ended(); }));
    EXPECT_EQ(delegate.events, (QStringList{"began@2", "finished@3", "result@0"}));
    EXPECT_EQ(delegate.text, QStringLiteral("good morning"));
    // The later delegate hears nothing from the dictation it did not start.
    EXPECT_TRUE(later.events.isEmpty());

    // The next dictation is the later screen's.
    r->recognizeSpeechInLanguage(&english);
    ASSERT_TRUE(waitUntil([&] { return later.ended(); }));
    EXPECT_EQ(later.events, (QStringList{"began@2", "finished@3", "result@0"}));
    // The first delegate still holds only its own three reports.
    EXPECT_EQ(delegate.events.size(), 3);
}
