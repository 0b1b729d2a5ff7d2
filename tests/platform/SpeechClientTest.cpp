/*
 * Drives the speech client end to end against a loopback HTTP server, plus its separate parts:
 * session opening, service-address choice, earcons, input level, Speex encoding and reply parsing.
 * Each fixture points the SpeechServiceBaseURL user default at its own server; a test installs a
 * handler that returns a canned response, feeds a WAV file through DictationInput::useFile and
 * starts a transaction with a RecordingListener. waitUntil then pumps the event loop until the
 * listener has its last report, which comes in the order began, finished, then result or failure.
 * TearDown resets DictationInput after every test.
 */
#include "platform/SpeechFixtures.h"
#include "support/FileKinds.h"
#include "support/ReplyFloods.h"
#include "support/TestEnvironment.h"

#include "platform/UserDefaults.h"
#include "platform/audio/AudioInput.h"
#include "platform/audio/WavFile.h"
#include "platform/speech/DictationInput.h"
#include "platform/speech/DictationTransaction.h"
#include "platform/speech/Earcon.h"
#include "platform/speech/InputLevel.h"
#include "platform/speech/RecognitionReply.h"
#include "platform/speech/SpeechSession.h"
#include "platform/speech/SpeechTransactionListener.h"
#include "platform/speech/SpeexEncoder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <vector>

using namespace SpeechFixtures;

namespace {
// The hexadecimal form of the service key "AIzaTestKey-42".
const char* kKey = "41497a61546573744b65792d3432";

// Pumps events in slices of at most 10 ms, so queued signals and network replies get delivered
// while the caller waits.
bool waitUntil(const std::function<bool()>& done, int ms = 15000)
{
    // The default of 15000 ms is only a ceiling for a transaction that never ends; a passing test
    // returns as soon as the condition holds.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Checks the condition once more after the loop, so it still counts when it turned true on the
    // last pass just as the deadline ran out.
    return done();
}

// Records every report of a transaction, with the level seen while recording.
class RecordingListener : public QObject, public SpeechTransactionListener {
public:
    // Report names in the order they arrived; tests compare the whole list, so an extra, missing
    // or reordered report fails them.
    QStringList events;
    // Left empty unless a result arrives, and a result may itself carry no text, as when the
    // service heard nothing.
    std::optional<QString> text;
    // The failure's localized description; it stays empty after a result, which lets the failure
    // tables expect an empty string there.
    QString error;
    // What the finished recording holds, read at the transaction's last report: it no longer changes then.
    qsizetype recordedBytes = -1;
    // The highest level the transaction gave, read after each piece of input it took: a timer that samples it
    // may run too seldom on a busy machine to see any speech.
    float highestLevel = 0.0f;

    // A transaction has ended once either final report has arrived; "began" and "finished" alone
    // do not count.
    bool ended() const
    {
        return events.contains(QStringLiteral("result")) || events.contains(QStringLiteral("failure"));
    }

    // Besides recording the report, this hooks the transaction's AudioInput child, when it has
    // one, so the level gets sampled after every piece of input.
    void transactionDidBeginRecording(DictationTransaction* transaction) override
    {
        events << QStringLiteral("began");
        // Connected after the transaction's own handler, so each reading follows the piece just taken.
        if (auto* input = transaction->findChild<AudioInput*>())
            QObject::connect(input, &AudioInput::samplesReady, this, [this, transaction] {
                // The level must stay within 0 to 90, the range
                // InputLevelFollowsTheMeanSquareInDecibels pins down, whatever the input holds.
                const float level = transaction->audioLevel();
                EXPECT_GE(level, 0.0f);
                EXPECT_LE(level, 90.0f);
                highestLevel = std::max(highestLevel, level);
            });
    }
    // No state is read here; only the order of this report against the others gets checked.
    void transactionDidFinishRecording(DictationTransaction*) override { events << QStringLiteral("finished"); }
    // recordedAudio is read here, at the last report, because the end-of-speech tests compare its
    // size with the input.
    void transactionDidFinishWithResult(DictationTransaction* transaction, const std::optional<QString>& t) override
    {
        events << QStringLiteral("result");
        text = t;
        recordedBytes = transaction->recordedAudio().size();
    }
    // The third argument is ignored; tests check only the description and the recording size.
    void transactionDidFail(DictationTransaction* transaction, const SpeechError& e,
                            const std::optional<QString>&) override
    {
        events << QStringLiteral("failure");
        error = e.localizedDescription();
        recordedBytes = transaction->recordedAudio().size();
    }
};

// Every test gets a fresh loopback server, and the service address points at it before the test
// body runs.
class SpeechClientTest : public AppTest {
protected:
    // Listening has to succeed before the base URL is stored, because that URL comes from the
    // running server; a failed listen stops the test here.
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(server.listen());
        // Every session opened in this fixture sends to the loopback server unless a test
        // overwrites this default, as TheKeyGoesInClearOnlyToThisMachine does.
        UserDefaults::standard().setObject(QStringLiteral("SpeechServiceBaseURL"), server.baseUrl().toString());
    }
    void TearDown() override
    {
        // Clears the input choice made by DictationInput::useFile or useMicrophone before the base
        // teardown runs.
        DictationInput::resetForTesting();
        AppTest::TearDown();
    }
    // The address carries the application id before "@" and the key is given in hexadecimal; the
    // three earcons are bundled WAV files, loaded in the speech format that Earcon::make accepts.
    std::shared_ptr<SpeechSession> openSession()
    {
        auto session =
            SpeechSession::open(QUrl(QStringLiteral("https://app-id@speech.example:443")), QLatin1String(kKey));
        const QString sounds = TestEnvironment::sourceResources() + QStringLiteral("/sounds/");
        session->setStartEarcon(Earcon::make(sounds + QStringLiteral("earcon_listening.wav"), WavFile::speechFormat()));
        session->setEndEarcon(
            Earcon::make(sounds + QStringLiteral("earcon_done_listening.wav"), WavFile::speechFormat()));
        session->setCancelEarcon(Earcon::make(sounds + QStringLiteral("earcon_cancel.wav"), WavFile::speechFormat()));
        return session;
    }
    // Writes a spoken WAV of a fixed sentence into the temp folder, followed by `silence` seconds
    // of quiet; with the default of 0 it is speech only.
    QString sentence(double silence = 0.0)
    {
        return spokenWav(tempPath(), QStringLiteral("sentence"),
                         QStringLiteral("Where is the railway station, please?"), silence);
    }

    LoopbackHttpServer server;
};
}

// A session opens only when the scheme is http or https, the URL has both a user part and a host,
// and the key is non-empty, even-length hexadecimal; upper and lower case digits are both
// accepted.
TEST_F(SpeechClientTest, SessionsAreRefusedForMissingPartsBadKeysAndOtherSchemes)
{
    struct Case {
        const char* address;
        const char* key;
        bool opens;
    };
    const std::vector<Case> cases{
        {"https://app@speech.example:443", "00ff", true},
        {"http://app@127.0.0.1:8080", "ABCDEF12", true},
        {"", "00ff", false},
        {"https://app@speech.example:443", "", false},
        {"https://app@speech.example:443", "abc", false},  // odd length
        {"https://app@speech.example:443", "00fg", false}, // not hexadecimal
        {"https://app@speech.example:443", "AIzaSyExample", false},
        {"ftp://app@speech.example:443", "00ff", false},
        {"https://speech.example:443", "00ff", false}, // no application id
        {"https://app@:443", "00ff", false},           // no host
    };
    // Each case is opened on its own; a refused one yields a null session rather than an object
    // that fails later.
    for (const Case& c : cases) {
        const auto session = SpeechSession::open(QUrl(QString::fromLatin1(c.address)), QString::fromLatin1(c.key));
        EXPECT_EQ(session != nullptr, c.opens) << c.address << " " << c.key;
    }
    // The user part of the address becomes the application id, with the host and port left out of
    // it.
    const auto session =
        SpeechSession::open(QUrl(QStringLiteral("https://my-app@speech.example:443")), QStringLiteral("00ff"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->applicationId(), QStringLiteral("my-app"));
}

// The service address comes from the base-URL default at each call, so one session is reused while
// only that default changes between cases.
TEST_F(SpeechClientTest, TheKeyGoesInClearOnlyToThisMachine)
{
    struct Case {
        const char* base;
        const char* url;
    };
    const std::vector<Case> cases{
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:9", "http://localhost:9"},
        {"https://gateway.example", "https://gateway.example"},
        // Plain http to another machine would carry the key in clear: refused, and not replaced by the
        // session's own address, which the user did not choose.
        {"http://gateway.example:8080", ""},
        {"ftp://127.0.0.1", ""},
        {"", "https://speech.example:443"},
    };
    const auto session =
        SpeechSession::open(QUrl(QStringLiteral("https://app@speech.example:443")), QLatin1String(kKey));
    ASSERT_TRUE(session);
    // serviceUrl is read again after every change to the default, which shows it is not cached
    // when the session opens.
    for (const Case& c : cases) {
        UserDefaults::standard().setObject(QStringLiteral("SpeechServiceBaseURL"), QString::fromLatin1(c.base));
        EXPECT_EQ(session->serviceUrl().toString(), QLatin1String(c.url)) << c.base;
    }

    // A dictation with a refused address fails before anything is recorded.
    UserDefaults::standard().setObject(QStringLiteral("SpeechServiceBaseURL"),
                                       QStringLiteral("http://gateway.example"));
    // The file plays the part of the microphone; no error text is wanted here, so nullptr is
    // passed.
    ASSERT_TRUE(DictationInput::useFile(sentence(), nullptr, 8.0));
    RecordingListener listener;
    ASSERT_TRUE(session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-US"), &listener));
    ASSERT_TRUE(waitUntil([&] { return listener.ended(); }));
    // A refused address ends the transaction with a single failure, before any "began" report and
    // so before any audio is recorded.
    EXPECT_EQ(listener.events, (QStringList{"failure"}));
    // The message names the setting to fix, so the user can tell a refused address apart from a
    // service failure.
    EXPECT_TRUE(listener.error.contains(QLatin1String("SpeechServiceBaseURL"))) << listener.error.toStdString();
}

// Every bundled earcon, including blank.wav, must load in the speech format.
TEST_F(SpeechClientTest, EarconsTakeOnlySixteenKilohertzMonoSixteenBit)
{
    const QString sounds = TestEnvironment::sourceResources() + QStringLiteral("/sounds/");
    for (const char* name : {"earcon_listening", "earcon_done_listening", "earcon_cancel", "blank"}) {
        const auto earcon =
            Earcon::make(sounds + QLatin1String(name) + QStringLiteral(".wav"), WavFile::speechFormat());
        ASSERT_TRUE(earcon) << name;
        EXPECT_TRUE(earcon->isLoaded()) << name;
    }
    // Earcon::make refuses outright, with a null result, when the requested format is anything
    // other than the speech format, even if the file would load.
    QAudioFormat other = WavFile::speechFormat();
    other.setSampleRate(22050);
    EXPECT_FALSE(Earcon::make(sounds + QStringLiteral("blank.wav"), other));

    // A file of another format plays nothing; so does a missing one.
    ASSERT_TRUE(run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"),
                                            tempPath(QStringLiteral("fast.wav")), QStringLiteral("synth"),
                                            QStringLiteral("0.1"), QStringLiteral("sine"), QStringLiteral("440")}));
    // A file that differs from the requested format, or that is missing, still yields an earcon
    // object, but one that is not loaded and so plays nothing.
    EXPECT_FALSE(Earcon::make(tempPath(QStringLiteral("fast.wav")), WavFile::speechFormat())->isLoaded());
    EXPECT_FALSE(Earcon::make(tempPath(QStringLiteral("none.wav")), WavFile::speechFormat())->isLoaded());
}

// The expected levels fit 90 plus ten times log10 of the mean square over 32768 squared, floored
// at 0. For example, 16384 gives 90 − 6.02 = 83.98, 328 gives about 50.0, and 1 gives about −0.3,
// so the floor makes it 0.
TEST_F(SpeechClientTest, InputLevelFollowsTheMeanSquareInDecibels)
{
    struct Case {
        qint16 amplitude;
        float level;
    };
    // A square wave's mean square is its amplitude squared.
    for (const Case& c : std::vector<Case>{{0, 0.0f}, {-32768, 90.0f}, {16384, 83.98f}, {1, 0.0f}, {328, 50.0f}}) {
        // 800 samples of a square wave: odd positions hold the amplitude, even positions its
        // negation.
        std::vector<qint16> block(800);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<qint16>(i % 2 ? c.amplitude : -std::max<int>(c.amplitude, -32767));
        // A tolerance of 0.05 dB absorbs the rounding in the expected values, such as 83.98.
        EXPECT_NEAR(inputLevel(block.data(), static_cast<qsizetype>(block.size())), c.level, 0.05f) << c.amplitude;
    }
}

// The encoded blocks must decode to the input's sample count rounded to whole frames, as
// framedSamples gives it, so nothing is lost or padded beyond one frame.
TEST_F(SpeechClientTest, SpeexBlocksCarryTheirLengthAndDecodeToTheInputLength)
{
    const auto wav = WavFile::read(sentence());
    ASSERT_TRUE(wav);
    // Two bytes per 16-bit mono sample.
    const qsizetype samples = wav->pcm.size() / 2;
    const QByteArray blocks = SpeexEncoder::encodeAll(wav->pcm);
    EXPECT_EQ(decodedSamples(blocks), framedSamples(samples));
    // Streaming in odd pieces gives the same stream.
    SpeexEncoder encoder;
    QByteArray streamed;
    for (qsizetype pos = 0; pos < wav->pcm.size(); pos += 1234)
        streamed += encoder.encode(wav->pcm.mid(pos, 1234));
    streamed += encoder.flush();
    // The streamed bytes must equal the one-shot encoding byte for byte, so live recording and
    // encodeAll send the same stream.
    EXPECT_EQ(streamed, blocks);
}

// Only the first alternative of each result is taken, and the transcripts of several results are
// joined in order, so "good" and " morning" give "good morning".
TEST_F(SpeechClientTest, RepliesReadAsTranscriptNoResultOrError)
{
    using K = RecognitionReply::Kind;
    struct Case {
        const char* json;
        K kind;
        std::optional<QString> transcript;
    };
    // An empty object or an empty alternatives list is NoResult, an error object is ServiceError,
    // and anything that is not a JSON object, the empty string included, is Malformed; the
    // transcript is present only for Transcript.
    const std::vector<Case> cases{
        {R"({"results":[{"alternatives":[{"transcript":"hello there","confidence":0.9},{"transcript":"hello bear"}]}]})",
         K::Transcript, QStringLiteral("hello there")},
        {R"({"results":[{"alternatives":[{"transcript":"good"}]},{"alternatives":[{"transcript":" morning"}]}]})",
         K::Transcript, QStringLiteral("good morning")},
        {R"({"results":[{"alternatives":[{"transcript":"caf\u00e9 cr\u00e8me"}]}]})", K::Transcript,
         QStringLiteral("caf\u00e9 cr\u00e8me")},
        {R"({})", K::NoResult, std::nullopt},
        {R"({"results":[{"alternatives":[]}]})", K::NoResult, std::nullopt},
        {R"({"error":{"code":400,"message":"bad","status":"INVALID_ARGUMENT"}})", K::ServiceError, std::nullopt},
        {R"(<html>busy</html>)", K::Malformed, std::nullopt},
        {R"([1,2])", K::Malformed, std::nullopt},
        {"", K::Malformed, std::nullopt},
    };
    // Deep nesting is refused by the parser, not followed down the stack.
    const QByteArray nested = QByteArray(80000, '[') + QByteArray(80000, ']');
    // 80,000 opening brackets followed by 80,000 closing ones must come back as Malformed instead
    // of overflowing the stack, both at the top level and nested under "results".
    EXPECT_EQ(RecognitionReply::parse(nested).kind, K::Malformed);
    EXPECT_EQ(RecognitionReply::parse("{\"results\":" + nested + "}").kind, K::Malformed);
    for (const Case& c : cases) {
        const RecognitionReply reply = RecognitionReply::parse(QByteArray(c.json));
        EXPECT_EQ(reply.kind, c.kind) << c.json;
        EXPECT_EQ(reply.transcript, c.transcript) << c.json;
    }
}

// Covers one whole dictation: the recording, the request it becomes, and the transcript reported
// back.
TEST_F(SpeechClientTest, DictationSendsTheWholeRecordingAsSpeexAndReportsTheTranscript)
{
    const QString wavPath = sentence();
    const auto wav = WavFile::read(wavPath);
    ASSERT_TRUE(wav);
    // The whole file becomes the recording, since this transaction uses mode 1, which never ends
    // recording at a pause.
    ASSERT_TRUE(DictationInput::useFile(wavPath, nullptr, 8.0));
    server.setHandler([](const LoopbackHttpServer::Request&) {
        return transcriptReply(QStringLiteral("where is the railway station please"));
    });

    auto session = openSession();
    RecordingListener listener;
    DictationTransaction* transaction =
        session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-GB"), &listener);
    ASSERT_TRUE(transaction);
    // startTransaction returns before any report is made, so a listener is never re-entered from
    // inside the call that started it.
    EXPECT_TRUE(listener.events.isEmpty()) << "nothing is reported from inside the start";
    EXPECT_EQ(transaction->audioLevel(), 0.0f);
    // The reports arrive only while the event loop runs.
    ASSERT_TRUE(waitUntil([&] { return listener.ended(); }));

    EXPECT_EQ(listener.events, (QStringList{"began", "finished", "result"}));
    EXPECT_EQ(listener.text, QStringLiteral("where is the railway station please"));
    // Above 40 dB at some point shows the level was measured from the spoken audio while
    // recording, not only at the end.
    EXPECT_GT(listener.highestLevel, 40.0f);
    // Exactly one request per dictation; the whole recording goes in it.
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/speech:recognize");
    // The header carries the key's bytes decoded from the hexadecimal the session was given, not
    // the hex text itself.
    EXPECT_EQ(request.headers.value("x-goog-api-key"), QByteArray("AIzaTestKey-42")) << "the key's bytes, in a header";
    // The key must not show up in the path, in either form, where logs and proxies would record
    // it.
    EXPECT_FALSE(request.path.contains(kKey));
    const Received received = readRequest(request);
    EXPECT_EQ(received.config.value(QStringLiteral("encoding")).toString(), QStringLiteral("SPEEX_WITH_HEADER_BYTE"));
    EXPECT_EQ(received.config.value(QStringLiteral("sampleRateHertz")).toInt(), 16000);
    EXPECT_EQ(received.config.value(QStringLiteral("languageCode")).toString(), QStringLiteral("en-GB"));
    // Every sample of the file was encoded and sent, rounded to whole frames.
    EXPECT_EQ(received.samples, framedSamples(wav->pcm.size() / 2));
}

// Every way the service can fail or go quiet must still end the transaction with exactly one final
// report and no text.
TEST_F(SpeechClientTest, ServiceFailuresAndEmptyAnswersEndTheTransaction)
{
    using B = LoopbackHttpServer::Response::Behaviour;
    struct Case {
        const char* name;
        LoopbackHttpServer::Response response;
        QStringList events;
        QString error;
    };
    // An HTTP error status with an error object in the body.
    LoopbackHttpServer::Response errorObject;
    errorObject.status = 400;
    errorObject.body = R"({"error":{"code":400,"message":"Invalid recognition config","status":"INVALID_ARGUMENT"}})";
    // An error object inside a 200 reply still counts as a failure; the status alone does not
    // decide it.
    LoopbackHttpServer::Response errorIn200;
    errorIn200.body = R"({"error":{"code":7,"message":"denied"}})";
    // "{}" parses as NoResult, so this case ends with a result that holds no text, not with a
    // failure.
    LoopbackHttpServer::Response empty;
    empty.body = "{}";
    LoopbackHttpServer::Response dropped;
    dropped.behaviour = B::CloseAtOnce;
    // The headers announce a body that never comes, because the connection drops right after them.
    LoopbackHttpServer::Response cut = transcriptReply(QStringLiteral("half"));
    cut.behaviour = B::DropAfterHeaders;
    LoopbackHttpServer::Response html;
    html.contentType = "text/html";
    html.body = "<html>overloaded</html>";
    // All failures from the service side share one generic message, so the table expects that same
    // text for each.
    const QString cloud = QStringLiteral("Cloud transaction reported an error.");
    const std::vector<Case> cases{
        {"error object", errorObject, {"began", "finished", "failure"}, cloud},
        {"error object with 200", errorIn200, {"began", "finished", "failure"}, cloud},
        {"no result", empty, {"began", "finished", "result"}, {}},
        {"dropped connection", dropped, {"began", "finished", "failure"}, cloud},
        {"cut reply", cut, {"began", "finished", "failure"}, cloud},
        {"not JSON", html, {"began", "finished", "failure"}, cloud},
    };
    const QString wavPath = spokenWav(tempPath(), QStringLiteral("short"), QStringLiteral("Hello"));
    ASSERT_TRUE(DictationInput::useFile(wavPath, nullptr, 8.0));
    auto session = openSession();
    for (const Case& c : cases) {
        // The handler captures the case by reference; this is safe only because each iteration
        // waits for its transaction to end before the next one starts.
        server.setHandler([&](const LoopbackHttpServer::Request&) { return c.response; });
        RecordingListener listener;
        ASSERT_TRUE(session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-US"), &listener));
        ASSERT_TRUE(waitUntil([&] { return listener.ended(); })) << c.name;
        EXPECT_EQ(listener.events, c.events) << c.name;
        EXPECT_EQ(listener.error, c.error) << c.name;
        EXPECT_FALSE(listener.text.has_value()) << c.name;
    }
}

// Answers with a 307 pointing at a second loopback server that would return a transcript.
TEST_F(SpeechClientTest, ARedirectIsNotFollowedWithTheKey)
{
    LoopbackHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    elsewhere.setHandler([](const LoopbackHttpServer::Request&) { return transcriptReply(QStringLiteral("stolen")); });
    LoopbackHttpServer::Response redirect;
    redirect.status = 307;
    redirect.body = "{}";
    // The target is the same recognize path on the other server, so only the host differs.
    redirect.headers = {{"Location", elsewhere.baseUrl().toString().toUtf8() + "/v1/speech:recognize"}};
    server.setHandler([&](const LoopbackHttpServer::Request&) { return redirect; });
    ASSERT_TRUE(
        DictationInput::useFile(spokenWav(tempPath(), QStringLiteral("short"), QStringLiteral("Hello")), nullptr, 8.0));
    auto session = openSession();
    RecordingListener listener;
    ASSERT_TRUE(session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-US"), &listener));
    ASSERT_TRUE(waitUntil([&] { return listener.ended(); }));
    // The redirect is treated as a failure instead of being followed, so the key header never
    // reaches the other server.
    EXPECT_EQ(listener.error, QStringLiteral("Cloud transaction reported an error."));
    // The second server saw no request at all, not even one without the key.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(SpeechClientTest, HangingServiceTimesOut)
{
    LoopbackHttpServer::Response hang;
    hang.behaviour = LoopbackHttpServer::Response::Behaviour::Hang;
    server.setHandler([&](const LoopbackHttpServer::Request&) { return hang; });
    ASSERT_TRUE(
        DictationInput::useFile(spokenWav(tempPath(), QStringLiteral("short"), QStringLiteral("Hello")), nullptr, 8.0));
    auto session = openSession();
    // A 500 ms transfer timeout lets a server that never answers end the transaction well within
    // waitUntil's 15 s.
    session->setTransferTimeoutMs(500);
    RecordingListener listener;
    ASSERT_TRUE(session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-US"), &listener));
    ASSERT_TRUE(waitUntil([&] { return listener.ended(); }));
    EXPECT_EQ(listener.error, QStringLiteral("Cloud transaction reported an error."));
}

TEST_F(SpeechClientTest, HostileRepliesEndTheTransactionCleanly)
{
    // A short per-read timeout and overall deadline keep the slow cases quick; the drip case
    // depends on the deadline.
    UserDefaults::standard().setObject(QStringLiteral("SpeechServiceTimeout"), 0.5);
    UserDefaults::standard().setObject(QStringLiteral("SpeechServiceDeadline"), 1.5);
    LoopbackHttpServer::Response nested;
    nested.body = "{\"results\":" + QByteArray(80000, '[') + QByteArray(80000, ']') + "}";
    LoopbackHttpServer::Response announcedHuge = transcriptReply(QStringLiteral("hello"));
    // The header announces 200,000,000 bytes while the real body is tiny, so only the announced
    // length can trigger the size refusal.
    announcedHuge.contentLength = 200LL * 1000 * 1000;
    LoopbackHttpServer::Response unannouncedHuge;
    // A 2 MiB transcript with no Content-Length, so the size limit has to be enforced while the
    // body streams in.
    unannouncedHuge.body =
        R"({"results":[{"alternatives":[{"transcript":")" + QByteArray(2 * 1024 * 1024, 'a') + R"("}]}]})";
    unannouncedHuge.contentLength = -1;
    // Minutes to send it all: only the deadline ends it.
    LoopbackHttpServer::Response drip = transcriptReply(QStringLiteral("one byte at a time ").repeated(100));
    drip.behaviour = LoopbackHttpServer::Response::Behaviour::Drip;
    drip.dripIntervalMs = 100;
    const QString cloud = QStringLiteral("Cloud transaction reported an error.");
    const QString tooLarge = QStringLiteral("The speech service sent a reply far larger than any transcript.");
    const struct {
        const char* what;
        LoopbackHttpServer::Response response;
        QString error;
    } cases[] = {
        {"80,000 nested brackets", nested, cloud},
        {"200 MB announced in the header", announcedHuge, tooLarge},
        {"more than the limit without a length", unannouncedHuge, tooLarge},
        {"one byte every 100 ms", drip, cloud},
    };
    ASSERT_TRUE(
        DictationInput::useFile(spokenWav(tempPath(), QStringLiteral("short"), QStringLiteral("Hello")), nullptr, 8.0));
    auto session = openSession();
    // The same session serves every case, so each failure also has to leave it ready for the next
    // start.
    for (const auto& c : cases) {
        server.setHandler([&](const LoopbackHttpServer::Request&) { return c.response; });
        RecordingListener listener;
        ASSERT_TRUE(session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-US"), &listener));
        // The error tells which limit ended it; the wait catches only a transaction that never ends.
        ASSERT_TRUE(waitUntil([&] { return listener.ended(); }, 30000)) << c.what;
        EXPECT_EQ(listener.events, (QStringList{"began", "finished", "failure"})) << c.what;
        EXPECT_EQ(listener.error, c.error) << c.what;
    }
}

// With no Content-Length the client has to count the body as it arrives and drop the connection
// once 1 MiB is passed.
TEST_F(SpeechClientTest, AReplyWithoutALengthIsStoppedOnceItPassesTheLimit)
{
    // 1 MiB, the limit this test assumes for a reply body.
    const qint64 limit = 1024 * 1024;
    ASSERT_TRUE(
        DictationInput::useFile(spokenWav(tempPath(), QStringLiteral("short"), QStringLiteral("Hello")), nullptr, 8.0));
    auto session = openSession();
    // ReplyFloods yields several ways of sending 200 MiB with no announced length, each with a
    // description and a response.
    for (const ReplyFloods::Flood& flood :
         ReplyFloods::unannounced(R"({"results":[{"alternatives":[{"transcript":")", 200LL * 1024 * 1024)) {
        server.setHandler([&](const LoopbackHttpServer::Request& request) {
            // The request has to ask for an uncompressed reply.
            EXPECT_EQ(request.headers.value("accept-encoding"), "identity");
            return flood.response;
        });
        // Bytes the server had written before this case, so the check below counts this case
        // alone.
        const qint64 before = server.bodyBytesWritten();
        RecordingListener listener;
        ASSERT_TRUE(session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-US"), &listener));
        ASSERT_TRUE(waitUntil([&] { return listener.ended(); })) << flood.how;
        EXPECT_EQ(listener.error, QStringLiteral("The speech service sent a reply far larger than any transcript."))
            << flood.how;
        // The server's connection has to close once the client gives up, which proves the client
        // dropped it rather than just ignoring the data.
        ASSERT_TRUE(waitUntil([&] { return server.openConnections() == 0; })) << flood.how;
        // Writes stop within the limit plus what may already be in flight; reading all 200 MiB
        // would fail this.
        EXPECT_LT(server.bodyBytesWritten() - before, limit + ReplyFloods::kInFlightBytes) << flood.how;
    }
}

// Recording stops on its own at 60 s, the limit the test sets for one request.
TEST_F(SpeechClientTest, RecordingStopsByItselfAtTheServicesLimitForOneRequest)
{
    // 75 s of a steady tone: without end-of-speech detection only the limit can end it.
    const QString longWav = tempPath(QStringLiteral("long.wav"));
    // Writes 75 s of a 300 Hz tone at 16 kHz, mono, 16-bit, longer than the 60 s limit.
    ASSERT_TRUE(run(QStringLiteral("sox"),
                    {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                     QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), longWav, QStringLiteral("synth"),
                     QStringLiteral("75"), QStringLiteral("sine"), QStringLiteral("300"), QStringLiteral("vol"),
                     QStringLiteral("0.3")}));
    ASSERT_TRUE(DictationInput::useFile(longWav, nullptr, 60.0));
    server.setHandler([](const LoopbackHttpServer::Request&) { return transcriptReply(QStringLiteral("hum")); });
    auto session = openSession();
    RecordingListener listener;
    ASSERT_TRUE(session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-US"), &listener));
    // 30 s instead of the default 15 s, because encoding and sending 60 s of audio takes longer.
    ASSERT_TRUE(waitUntil([&] { return listener.ended(); }, 30000));
    EXPECT_EQ(listener.events, (QStringList{"began", "finished", "result"}));
    ASSERT_EQ(server.requests().size(), 1);
    // Exactly 60 × 16000 = 960,000 samples were sent, rounded to whole frames: the limit cut the
    // recording.
    EXPECT_EQ(readRequest(server.requests().first()).samples, framedSamples(60 * 16000));
}

// Mode 3 turns on end-of-speech detection, so a pause after the sentence ends the recording before
// the file does.
TEST_F(SpeechClientTest, EndOfSpeechStopsRecordingAfterTheSpeakerFallsSilent)
{
    const QString speechOnly = sentence();
    const QString withSilence =
        spokenWav(tempPath(), QStringLiteral("pause"), QStringLiteral("Where is the railway station, please?"), 6.0);
    const auto speech = WavFile::read(speechOnly);
    const auto whole = WavFile::read(withSilence);
    ASSERT_TRUE(speech && whole);
    ASSERT_TRUE(DictationInput::useFile(withSilence, nullptr, 8.0));
    server.setHandler([](const LoopbackHttpServer::Request&) { return transcriptReply(QStringLiteral("ok")); });
    auto session = openSession();

    RecordingListener listener;
    DictationTransaction* transaction =
        session->startTransaction(QStringLiteral("dictation"), 3, QStringLiteral("en-US"), &listener);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(waitUntil([&] { return listener.ended(); }));
    // Taken at the last report, when the recording no longer changes.
    const qsizetype recorded = listener.recordedBytes;
    EXPECT_EQ(listener.events, (QStringList{"began", "finished", "result"}));
    // The whole sentence was heard, and recording ended within the pause, well before the file did.
    EXPECT_GE(recorded, speech->pcm.size());
    // Less than 3 s past the speech: 16000 × 2 × 3 = 96,000 bytes, well short of the 6 s pause.
    EXPECT_LT(recorded, speech->pcm.size() + 16000 * 2 * 3);
    ASSERT_EQ(server.requests().size(), 1);
    // The request carries exactly what was recorded, rounded to whole frames.
    EXPECT_EQ(readRequest(server.requests().first()).samples, framedSamples(recorded / 2));
}

// Nobody speaks: with end-of-speech detection the recording ends after five seconds, nothing is sent, and the
// result is absent (the screen asks to try again); without detection it goes on to the end of the input.
TEST_F(SpeechClientTest, EndOfSpeechEndsARecordingInWhichNobodySpeaks)
{
    struct Case {
        const char* name;
        const char* noise; // sox synth arguments for 20 s of input
        int mode;
        double recordedSecondsAtMost;
        int requests;
    };
    // In the detecting cases, 5.05 s allows up to 161,600 bytes and the lower check at least 4.95
    // s, i.e. 158,400. Without detection the whole 20 s is recorded, 640,000 bytes, and sent once.
    const std::vector<Case> cases{
        {"digital silence", "sine 300 vol 0", 3, 5.05, 0},
        {"a quiet room hum", "brownnoise vol 0.001", 3, 5.05, 0},
        {"no detection: the whole input", "sine 300 vol 0", 1, 20.0, 1},
    };
    // The service hears nothing either.
    server.setHandler([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response response;
        response.body = "{}";
        return response;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts requests from the earlier cases too, so only this case's new ones are checked.
        const qsizetype requestsBefore = server.requests().size();
        const QString wav = tempPath(QStringLiteral("quiet.wav"));
        QStringList arguments{
            QStringLiteral("-n"),    QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
            QStringLiteral("1"),     QStringLiteral("-b"), QStringLiteral("16"),    wav,
            QStringLiteral("synth"), QStringLiteral("20")};
        // The noise column is split on spaces and appended to the synth arguments, e.g. "sine 300
        // vol 0" for digital silence.
        arguments += QString::fromLatin1(c.noise).split(QLatin1Char(' '));
        ASSERT_TRUE(run(QStringLiteral("sox"), arguments));
        ASSERT_TRUE(DictationInput::useFile(wav, nullptr, 10.0));
        // A new session per case, so nothing from the previous case's transaction carries over.
        auto session = openSession();
        RecordingListener listener;
        DictationTransaction* transaction =
            session->startTransaction(QStringLiteral("dictation"), c.mode, QStringLiteral("en-US"), &listener);
        ASSERT_TRUE(transaction);
        ASSERT_TRUE(waitUntil([&] { return listener.ended(); }));
        const qsizetype recorded = listener.recordedBytes;
        EXPECT_EQ(listener.events, (QStringList{"began", "finished", "result"}));
        // Detected silence gives a result with no text, not a failure, and without sending
        // anything.
        EXPECT_EQ(listener.text, std::nullopt);
        EXPECT_LE(recorded, qsizetype(c.recordedSecondsAtMost * 16000 * 2));
        EXPECT_GE(recorded, qsizetype((c.recordedSecondsAtMost - 0.1) * 16000 * 2));
        // Detection sends nothing when nobody spoke, while mode 1 sends the whole input once.
        EXPECT_EQ(server.requests().size() - requestsBefore, c.requests);
    }
}

// The same session serves a stopped transaction and then a cancelled one, in that order.
TEST_F(SpeechClientTest, StopAndCancelDuringRecording)
{
    const QString wavPath = spokenWav(tempPath(), QStringLiteral("long"),
                                      QStringLiteral("One two three four five six seven eight nine ten eleven twelve"));
    const auto wav = WavFile::read(wavPath);
    ASSERT_TRUE(wav);
    // A long sentence, so that 300 ms into recording the file is far from its end.
    ASSERT_TRUE(DictationInput::useFile(wavPath, nullptr, 2.0));
    server.setHandler([](const LoopbackHttpServer::Request&) { return transcriptReply(QStringLiteral("one two")); });
    auto session = openSession();

    // Stop: recording ends early, the shorter audio is still recognised.
    RecordingListener stopped;
    DictationTransaction* transaction =
        session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-US"), &stopped);
    ASSERT_TRUE(waitUntil([&] { return stopped.events.contains(QStringLiteral("began")); }));
    // Lets some audio get recorded before the stop.
    QTest::qWait(300);
    transaction->stopRecording();
    // stopRecording makes no report from inside the call; "finished" follows later from the event
    // loop.
    EXPECT_EQ(stopped.events, (QStringList{"began"})) << "reports follow the call, not inside it";
    ASSERT_TRUE(waitUntil([&] { return stopped.ended(); }));
    EXPECT_EQ(stopped.events, (QStringList{"began", "finished", "result"}));
    ASSERT_EQ(server.requests().size(), 1);
    const qsizetype sent = readRequest(server.requests().first()).samples;
    EXPECT_GT(sent, 0);
    // Fewer samples than the whole file were sent, showing the stop cut the recording short.
    EXPECT_LT(sent, wav->pcm.size() / 2);

    // Cancel: recording finished, then "Query cancelled.", and nothing goes to the service.
    RecordingListener cancelled;
    transaction = session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-US"), &cancelled);
    ASSERT_TRUE(waitUntil([&] { return cancelled.events.contains(QStringLiteral("began")); }));
    // A second cancel must be harmless: the event list below proves it made no second failure.
    transaction->cancel();
    transaction->cancel();
    ASSERT_TRUE(waitUntil([&] { return cancelled.ended(); }));
    // Gives any stray later report time to arrive before the list is compared.
    QTest::qWait(100);
    EXPECT_EQ(cancelled.events, (QStringList{"began", "finished", "failure"}));
    EXPECT_EQ(cancelled.error, QStringLiteral("Query cancelled."));
    // Still the one request from the stopped transaction: a cancelled one sends nothing.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(SpeechClientTest, OneTransactionAtATimeAndRefusedStarts)
{
    ASSERT_TRUE(DictationInput::useFile(sentence(), nullptr, 1.0));
    auto session = openSession();
    RecordingListener first;
    RecordingListener second;
    // Starts are refused, with a null result, for a type other than "dictation", for mode 2 and
    // for an empty language.
    EXPECT_FALSE(session->startTransaction(QStringLiteral("search"), 1, QStringLiteral("en-US"), &first));
    EXPECT_FALSE(session->startTransaction(QStringLiteral("dictation"), 2, QStringLiteral("en-US"), &first));
    EXPECT_FALSE(session->startTransaction(QStringLiteral("dictation"), 1, QString(), &first));
    ASSERT_TRUE(session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-US"), &first));
    ASSERT_TRUE(waitUntil([&] { return first.events.contains(QStringLiteral("began")); }));
    // A second transaction ends the first, which reports its cancel.
    ASSERT_TRUE(session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-US"), &second));
    ASSERT_TRUE(waitUntil([&] { return first.ended() && second.events.contains(QStringLiteral("began")); }));
    EXPECT_EQ(first.error, QStringLiteral("Query cancelled."));
    static_cast<void>(second);
}

TEST_F(SpeechClientTest, WithoutAMicrophoneTheAudioPipelineFails)
{
    // Switches the input from a file to the real microphone.
    DictationInput::useMicrophone();
    auto session = openSession();
    RecordingListener listener;
    ASSERT_TRUE(session->startTransaction(QStringLiteral("dictation"), 1, QStringLiteral("en-US"), &listener));
    ASSERT_TRUE(waitUntil([&] { return listener.ended(); }));
    // A "began" report means a microphone was found, so the failure path cannot be checked on this
    // machine.
    if (listener.events.contains(QStringLiteral("began")))
        GTEST_SKIP() << "this machine has a microphone";
    // With no microphone, only a failure arrives, with no "began", and its text names the
    // pipeline.
    EXPECT_EQ(listener.events, (QStringList{"failure"}));
    EXPECT_EQ(listener.error, QStringLiteral("Failed to create audio pipeline"));
}

TEST_F(SpeechClientTest, DictationInputRefusesFilesOfOtherFormats)
{
    // A 44.1 kHz stereo file, unlike the 16 kHz mono 16-bit that dictation needs.
    ASSERT_TRUE(run(QStringLiteral("sox"),
                    {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                     QStringLiteral("2"), tempPath(QStringLiteral("stereo.wav")), QStringLiteral("synth"),
                     QStringLiteral("0.1"), QStringLiteral("sine"), QStringLiteral("440")}));
    QString error;
    EXPECT_FALSE(DictationInput::useFile(tempPath(QStringLiteral("stereo.wav")), &error));
    // A refused file comes with a reason when an error string is passed.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(DictationInput::useFile(tempPath(QStringLiteral("missing.wav")), &error));
}

namespace {
// A header for `size` bytes of 16 kHz mono 16-bit samples: a file of it and that many zero bytes is silence.
QByteArray speechWavHeader(qint64 size)
{
    // Fields are appended in little-endian order, one byte at a time, by the `put` helper below.
    QByteArray header;
    auto put = [&](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header.append(char((value >> (8 * i)) & 0xff));
    };
    header += "RIFF";
    // The RIFF size counts everything after its own field: the 44-byte header minus 8, plus the
    // data, so size 0 gives 36.
    put(quint32(36 + size), 4);
    header += "WAVEfmt ";
    // The length of the format chunk that follows.
    put(16, 4);
    put(1, 2);     // linear PCM
    put(1, 2);     // mono
    put(16000, 4); // samples per second
    // 16000 samples × 2 bytes = 32000.
    put(32000, 4); // bytes per second
    put(2, 2);     // bytes per frame
    put(16, 2);    // bits per sample
    header += "data";
    // This field and the 44 bytes before it make the header; the data that follows is exactly
    // `size` bytes.
    put(quint32(size), 4);
    return header;
}
}

// Every case makes its input at the same path, so each make has to replace whatever the previous
// case left there.
TEST_F(SpeechClientTest, DictationInputReadsOnlyARegularFileWithinTheBound)
{
    const QString path = tempPath(QStringLiteral("kinds/input.wav"));
    const qint64 bound = WavFile::kMaxFileBytes;
    struct Case {
        const char* what;
        std::function<bool(const QString&)> make;
        const char* refusal; // nullptr: the file serves
    };
    std::vector<Case> cases;
    // Each non-regular kind of file that FileKinds can make at the path is refused with the same
    // reason.
    for (const FileKinds::Kind& kind : FileKinds::notRegularFilesAt(path))
        cases.push_back({kind.what, kind.make, "is not a regular file"});
    // A link is followed and judged by its target; a device is not a regular file, so it is
    // refused before anything is read.
    cases.push_back({"a link to /dev/urandom",
                     [](const QString& p) { return FileKinds::makeLink(p, QStringLiteral("/dev/urandom")); },
                     "is not a regular file"});
    // The header claims bound − 44 bytes of data, so with its own 44 bytes the sparse file is
    // exactly kMaxFileBytes long, and that is accepted.
    cases.push_back({"silence exactly at the bound",
                     [&](const QString& p) { return FileKinds::makeSparse(p, speechWavHeader(bound - 44), bound); }});
    // One byte longer than the bound is refused; the refusal text speaks of 4 MiB.
    cases.push_back({"silence one byte over the bound",
                     [&](const QString& p) { return FileKinds::makeSparse(p, speechWavHeader(bound - 43), bound + 1); },
                     "is larger than 4 MiB"});
    const QString sentenceFile = sentence();
    // A link to a regular WAV in the right format is accepted, so links themselves are not
    // refused.
    cases.push_back(
        {"a link to a spoken sentence", [&](const QString& p) { return FileKinds::makeLink(p, sentenceFile); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make(path));
        QString error;
        const bool used = DictationInput::useFile(path, &error);
        if (!c.refusal) {
            EXPECT_TRUE(used) << error.toStdString();
            continue;
        }
        EXPECT_FALSE(used);
        // The error text is the path, one space, then the reason.
        EXPECT_EQ(error, path + QLatin1Char(' ') + QLatin1String(c.refusal));
    }
}
