#include "support/TestEnvironment.h"

#include "model/KLLanguage.h"
#include "platform/UserDefaults.h"
#include "platform/speech/EspeakEngine.h"
#include "services/KLSynthesizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

namespace {
bool waitUntil(const std::function<bool()>& done, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

QVariantMap entry(const char* code, const char* tts)
{
    QVariantMap e{{QStringLiteral("code"), QString::fromLatin1(code)},
                  {QStringLiteral("name"), QString::fromLatin1(code)},
                  {QStringLiteral("coreName"), QString::fromLatin1(code)}};
    if (tts)
        e.insert(QStringLiteral("TTSCode"), QString::fromLatin1(tts));
    return e;
}

class RecordingDelegate : public QObject, public KLSynthesizerDelegate {
public:
    QStringList events;
    QElapsedTimer clock;
    qint64 startedAt = -1;
    qint64 endedAt = -1;
    RecordingDelegate() { clock.start(); }
    void speechSynthesizerDidStartSpeechUtterance(SpeechSynthesizer*, const SpeechUtterance& u) override
    {
        events << QStringLiteral("start:") + u.text;
        startedAt = clock.elapsed();
    }
    void speechSynthesizerDidCancelSpeechUtterance(SpeechSynthesizer*, const SpeechUtterance& u) override
    {
        events << QStringLiteral("cancel:") + u.text;
        endedAt = clock.elapsed();
    }
    void speechSynthesizerDidFinishSpeechUtterance(SpeechSynthesizer*, const SpeechUtterance& u) override
    {
        events << QStringLiteral("finish:") + u.text;
        endedAt = clock.elapsed();
    }
};

class SynthesizerTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        synthesizer.setDelegate(&delegate);
    }
    RecordingDelegate delegate;
    KLSynthesizer synthesizer;
    KLLanguage english{entry("en_US", "en-US")};
    KLLanguage silent{entry("xx_XX", nullptr)};
    KLLanguage unknownVoice{entry("qq_QQ", "qq-QQ")};
};
}

TEST_F(SynthesizerTest, RateAndVolumeFromTheSettings)
{
    struct Case {
        QVariant voiceSpeed;
        QVariant ttsSpeed;
        float rate;
    };
    // The newest platform versions' branch: the base rate doubled.
    const std::vector<Case> cases{
        {QVariant(), QVariant(), 0.4f}, {3, QVariant(), 0.8f}, {1, QVariant(), 0.0f},
        {2, QVariant(), 0.4f},          {3, 0.3, 0.6f},        {QVariant(), 0.0, 0.4f},
    };
    UserDefaults& defaults = UserDefaults::standard();
    for (const Case& c : cases) {
        defaults.removeObjectForKey(QStringLiteral("voiceSpeed"));
        defaults.removeObjectForKey(QStringLiteral("TTSSpeed"));
        if (c.voiceSpeed.isValid())
            defaults.setObject(QStringLiteral("voiceSpeed"), c.voiceSpeed);
        if (c.ttsSpeed.isValid())
            defaults.setObject(QStringLiteral("TTSSpeed"), c.ttsSpeed);
        EXPECT_FLOAT_EQ(KLSynthesizer::rateFromSettings(), c.rate)
            << c.voiceSpeed.toString().toStdString() << "/" << c.ttsSpeed.toString().toStdString();
    }
    EXPECT_FLOAT_EQ(KLSynthesizer::volumeFromSettings(), 1.0f);
    defaults.setDouble(QStringLiteral("voiceVolume"), 0.25);
    EXPECT_FLOAT_EQ(KLSynthesizer::volumeFromSettings(), 0.25f);

    // The normal rate is espeak-ng's normal pace; the ends are its slowest and fastest.
    EXPECT_EQ(SpeechSynthesizer::wordsPerMinute(0.4f), 175);
    EXPECT_EQ(SpeechSynthesizer::wordsPerMinute(0.0f), 80);
    EXPECT_EQ(SpeechSynthesizer::wordsPerMinute(1.0f), 450);
    EXPECT_EQ(SpeechSynthesizer::wordsPerMinute(7.0f), 450);
    EXPECT_LT(SpeechSynthesizer::wordsPerMinute(0.2f), 175);
    EXPECT_GT(SpeechSynthesizer::wordsPerMinute(0.8f), 175);
}

TEST_F(SynthesizerTest, SpeaksToTheEndWithStartThenFinish)
{
    const QString text = QStringLiteral("The train leaves at nine.");
    synthesizer.speakText(text, &english);
    ASSERT_TRUE(synthesizer.synthesizer());
    EXPECT_TRUE(synthesizer.synthesizer()->isSpeaking());
    EXPECT_TRUE(synthesizer.synthesizer()->utterance().voice.has_value());
    EXPECT_FLOAT_EQ(synthesizer.synthesizer()->utterance().rate, 0.4f);
    EXPECT_FLOAT_EQ(synthesizer.synthesizer()->utterance().volume, 1.0f);
    ASSERT_TRUE(waitUntil([&] { return delegate.events.size() == 2; }));
    EXPECT_EQ(delegate.events, (QStringList{"start:" + text, "finish:" + text}));
    // Played at the pace of speech: a short sentence takes the better part of a second or more.
    EXPECT_GT(delegate.endedAt - delegate.startedAt, 700);
    EXPECT_FALSE(synthesizer.synthesizer()->isSpeaking());
}

TEST_F(SynthesizerTest, SecondCallStopsAndSpeaksNothing)
{
    const QString first = QStringLiteral("This is a rather long sentence that will not be heard to its end.");
    synthesizer.speakText(first, &english);
    ASSERT_TRUE(waitUntil([&] { return delegate.events.size() == 1; }));
    SpeechSynthesizer* speaking = synthesizer.synthesizer();
    synthesizer.speakText(QStringLiteral("Second"), &english);
    EXPECT_EQ(synthesizer.synthesizer(), speaking);
    EXPECT_FALSE(speaking->isSpeaking());
    QTest::qWait(300);
    EXPECT_EQ(delegate.events, (QStringList{"start:" + first, "cancel:" + first}));

    // The next call speaks again, with a new synthesizer.
    synthesizer.speakText(QStringLiteral("Third"), &english);
    EXPECT_NE(synthesizer.synthesizer(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return delegate.events.size() == 4; }));
    EXPECT_EQ(delegate.events.mid(2), (QStringList{"start:Third", "finish:Third"}));
}

TEST_F(SynthesizerTest, TwoSpaceTextIsSpokenWithoutReports)
{
    synthesizer.speakText(QStringLiteral("  "), &english);
    ASSERT_TRUE(synthesizer.synthesizer());
    ASSERT_TRUE(waitUntil([&] { return !synthesizer.synthesizer()->isSpeaking(); }));
    EXPECT_TRUE(delegate.events.isEmpty());

    // A call while the two-space text is under way only stops it, still silently.
    synthesizer.speakText(QStringLiteral("  "), &english);
    ASSERT_TRUE(synthesizer.synthesizer()->isSpeaking());
    synthesizer.speakText(QStringLiteral("Hello"), &english);
    EXPECT_FALSE(synthesizer.synthesizer()->isSpeaking());
    QTest::qWait(200);
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST_F(SynthesizerTest, LanguagesWithoutVoiceAndUnknownVoices)
{
    synthesizer.speakText(QStringLiteral("Nothing"), &silent);
    synthesizer.speakText(QStringLiteral("Nothing"), nullptr);
    EXPECT_EQ(synthesizer.synthesizer(), nullptr);

    // A voice code espeak-ng does not know: spoken in the default voice.
    synthesizer.speakText(QStringLiteral("Default"), &unknownVoice);
    ASSERT_TRUE(synthesizer.synthesizer());
    EXPECT_FALSE(synthesizer.synthesizer()->utterance().voice.has_value());
    ASSERT_TRUE(waitUntil([&] { return delegate.events.size() == 2; }));
    EXPECT_EQ(delegate.events, (QStringList{"start:Default", "finish:Default"}));

    struct Case {
        const char* code;
        const char* language;
    };
    for (const Case& c :
         std::vector<Case>{{"en-GB", "en-gb"}, {"fr-FR", "fr-fr"}, {"de-DE", "de"}, {"pt_BR", "pt-br"}}) {
        const auto voice = EspeakEngine::voiceForLanguage(QLatin1String(c.code));
        ASSERT_TRUE(voice) << c.code;
        EXPECT_EQ(voice->language, QLatin1String(c.language)) << c.code;
    }
}

TEST_F(SynthesizerTest, ADestroyedDelegateIsForgotten)
{
    {
        RecordingDelegate gone;
        synthesizer.setDelegate(&gone);
        EXPECT_EQ(synthesizer.delegate(), &gone);
    }
    EXPECT_EQ(synthesizer.delegate(), nullptr);
    synthesizer.speakText(QStringLiteral("Nobody listens"), &english);
    ASSERT_TRUE(waitUntil([&] { return !synthesizer.synthesizer()->isSpeaking(); }));
}

// Rendering waits for playing when it runs ahead: a text of several pieces still plays to its end, and
// stopping, another synthesizer or the synthesizer going away while the rendering waits do not hang.
TEST_F(SynthesizerTest, AnUtteranceLongerThanTheRenderingLeadStreamsAndStops)
{
    UserDefaults::standard().setObject(QStringLiteral("TTSSpeed"), 0.5); // the fastest pace
    QString longText;
    for (int i = 0; i < 6; ++i)
        longText += QStringLiteral("This sentence is here to make the utterance longer. ");
    synthesizer.speakText(longText, &english); // two pieces, each longer than the lead
    ASSERT_TRUE(waitUntil([&] { return delegate.endedAt >= 0; }, 60000));
    EXPECT_EQ(delegate.events,
              (QStringList{QStringLiteral("start:") + longText, QStringLiteral("finish:") + longText}));
    EXPECT_GT(delegate.endedAt - delegate.startedAt, static_cast<qint64>(2 * SpeechSynthesizer::kQueuedSeconds * 1000));

    delegate.events.clear();
    synthesizer.speakText(longText, &english);
    ASSERT_TRUE(waitUntil([&] { return !delegate.events.isEmpty(); }));
    QTest::qWait(300); // the rendering is ahead by now, waiting for the playing
    KLSynthesizer other;
    RecordingDelegate otherDelegate;
    other.setDelegate(&otherDelegate);
    other.speakText(QStringLiteral("Hi"), &english); // speaks meanwhile, not after the long text
    ASSERT_TRUE(waitUntil([&] { return otherDelegate.events.size() == 2; }, 30000));
    // A stop that waited for the rest of the utterance would wait for playing that this thread drives: only a
    // hang must be caught.
    QElapsedTimer stopping;
    stopping.start();
    synthesizer.speakText(QStringLiteral("anything"), &english); // a call while speaking stops
    EXPECT_EQ(delegate.events.last(), QStringLiteral("cancel:") + longText);
    synthesizer.speakText(QStringLiteral("Again"), &english);
    EXPECT_LT(stopping.elapsed(), 30000);
    ASSERT_TRUE(waitUntil([&] { return delegate.events.last() == QStringLiteral("finish:Again"); }));

    auto* leaving = new KLSynthesizer();
    leaving->speakText(longText, &english);
    QTest::qWait(300);
    stopping.restart();
    delete leaving;
    EXPECT_LT(stopping.elapsed(), 30000);
}

TEST_F(SynthesizerTest, VoiceLookUpsDoNotWaitForARenderingElsewhere)
{
    ASSERT_GT(EspeakEngine::sampleRate(), 0);
    // Another screen's rendering holds the engine until told to let go, or until it gives up after half a minute:
    // a main thread that waited for the engine would come back only once it had given up.
    std::atomic<bool> rendering{false};
    std::atomic<bool> release{false};
    std::atomic<bool> gaveUp{false};
    std::thread other([&] {
        EspeakEngine::render(QStringLiteral("A long text that another screen is speaking right now."), std::nullopt,
                             175, 100, [&](const short*, int) {
                                 rendering = true;
                                 const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                                 while (!release && std::chrono::steady_clock::now() < until)
                                     std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                 gaveUp = !release;
                                 return false;
                             });
    });
    ASSERT_TRUE(waitUntil([&] { return rendering.load(); }));
    EXPECT_GT(EspeakEngine::sampleRate(), 0);
    EXPECT_TRUE(EspeakEngine::voiceForLanguage(QStringLiteral("fr-FR")).has_value());
    synthesizer.speakText(QStringLiteral("Hello"), &english); // this screen starts speaking: it waits its turn
    EXPECT_FALSE(gaveUp.load()) << "the main thread waited while the engine was busy";
    release = true;
    other.join();
    EXPECT_TRUE(waitUntil([&] { return delegate.endedAt >= 0; }));
    EXPECT_EQ(delegate.events, (QStringList{"start:Hello", "finish:Hello"}));
}
