/*
 * Tests a Google Translate client against a local HTTP server that records each request and
 * returns a canned reply. Each case sets the reply with answerWith, then calls send, which makes a
 * request object, hands it the key, the text and the two language names, and waits until the
 * shared delegate records an outcome. The outcome is then checked as a translation or as an error
 * kind with its description, and the server's recorded method, path, headers and form body are
 * compared with what the service expects. State shared across cases is the one delegate, whose
 * outcomes must be cleared before each send, and the UserDefaults settings for the time-outs and
 * the service address, which a request reads when it is sent.
 */
#include "services/GoogleTranslateAPI.h"
#include "TranslateTestSupport.h"
#include "platform/ObjectStore.h"
#include "support/ReplyFloods.h"
#include "support/TlsLoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QSslConfiguration>

using namespace translate_test;

namespace {

// Adds to the shared translation fixture one delegate for the whole test and a helper that runs
// one request to its end. The delegate outlives every request that send makes.
class GoogleTranslateAPITest : public TranslateServiceTest {
protected:
    // Sends one request with the given names and waits for its outcome.
    Outcome send(const QString& text, const QString& source = QStringLiteral("ENGLISH"),
                 const QString& target = QStringLiteral("SPANISH"), const QString& key = QStringLiteral("k3yABC123"))
    {
        // Allocated with new and never deleted here. EqualNamesAnswerAtOnceAndSendNothing and
        // ADelegateThatWentAwayHearsNothing show that the request removes itself after it answers.
        auto* request = new GoogleTranslateAPI();
        request->setAPI_key(key);
        // True only means the request was accepted. The outcome reaches the delegate later, or
        // before translate returns when nothing needs sending.
        EXPECT_TRUE(request->translate(text, source, target, &delegate));
        // Long replies take a while to arrive and be read in the sanitized build on a busy machine.
        EXPECT_TRUE(waitUntil([this] { return !delegate.outcomes.empty(); }, 60000));
        // Exactly one outcome per send. A loop that sends several times must clear
        // delegate.outcomes first; otherwise front() returns the previous case's outcome and this
        // count fails.
        EXPECT_EQ(delegate.outcomes.size(), 1u);
        // When no outcome came in time, a default error is returned, so the caller's isText
        // assertion fails instead of reading an empty list.
        return delegate.outcomes.empty() ? Outcome{GoogleTranslateAPIError{}} : delegate.outcomes.front();
    }

    // Records every outcome and progress message of the requests that send makes.
    RecordingRequestDelegate delegate;
};

TEST_F(GoogleTranslateAPITest, SendsTheFormAsTheServiceReadsIt)
{
    // The server answers the next request with this status and body.
    answerWith(reply(200, serviceReply(QStringLiteral("Hola y adiós"))));
    const Outcome outcome = send(QStringLiteral("Hi & bye"));
    ASSERT_TRUE(isText(outcome));
    EXPECT_EQ(textOf(outcome), QStringLiteral("Hola y adiós"));

    ASSERT_EQ(server->requests().size(), 1);
    const LoopbackHttpServer::Request& request = server->requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/language/translate/v2");
    // The form travels in a POST body and never in the address, and this header tells the service
    // to read it as a GET.
    EXPECT_EQ(request.headers.value("x-http-method-override"), "GET");
    EXPECT_EQ(request.headers.value("content-type"), "application/x-www-form-urlencoded");
    // Names become codes through the translation-code map (ENGLISH to en, SPANISH to es), and the
    // fields always come in the order key, source, target, q. In "Hi & bye" the space becomes %20
    // and the ampersand %26.
    EXPECT_EQ(request.body, "key=k3yABC123&source=en&target=es&q=Hi%20%26%20bye");
    // QList::value returns an empty string for index -1, so an empty progress list fails this
    // check rather than crashing.
    EXPECT_EQ(delegate.progress.value(delegate.progress.size() - 1), QStringLiteral("Translating..."));
}

// Only letters, digits and - . _ ~ pass through. Every other character is written as %XX for each
// byte of its UTF-8 form, a space as %20 and never as +, and an empty string stays empty.
TEST_F(GoogleTranslateAPITest, PercentEncodesEveryByteButTheUnreservedOnes)
{
    const struct {
        const char16_t* text;
        const char* encoded;
    } cases[] = {
        {u"ü+/?\n", "%C3%BC%2B%2F%3F%0A"}, {u"a b&c=d%e", "a%20b%26c%3Dd%25e"}, {u"é", "%C3%A9"},
        {u"AZaz09-._~", "AZaz09-._~"},     {u"你好", "%E4%BD%A0%E5%A5%BD"},     {u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GoogleTranslateAPI::percentEncodeString(QStringView(c.text).toString()), QLatin1String(c.encoded));
    // The key and the codes are encoded too.
    EXPECT_EQ(GoogleTranslateAPI::requestBody(QStringLiteral("a+b/c"), QStringLiteral("zh-CN"), QStringLiteral("x&y"),
                                              QStringLiteral("?")),
              "key=a%2Bb%2Fc&source=zh-CN&target=x%26y&q=%3F");
}

// A line of the translation-code map cannot add fields to the form: its code arrives as one value.
TEST_F(GoogleTranslateAPITest, ACodeOfTheMapStaysOneValueOfTheForm)
{
    const QString injected = QStringLiteral("en&key=INJECTEDKEY&q=INJECTEDTEXT");
    // Each map line is a name, a space, then the code. This map gives ENGLISH a code holding & and
    // = characters, and gives SPANISH a code holding an =.
    useMap("ENGLISH " + injected.toUtf8() + "\nSPANISH es=x\n");
    answerWith(reply(200, serviceReply(QStringLiteral("hola"))));
    send(QStringLiteral("hi"));
    ASSERT_EQ(server->requests().size(), 1);
    // Exactly four fields after splitting on & proves that no & from the code reached the body
    // unencoded.
    const QList<QByteArray> fields = server->requests().first().body.split('&');
    ASSERT_EQ(fields.size(), 4) << server->requests().first().body.constData();
    QStringList names;
    QHash<QString, QString> values;
    for (const QByteArray& field : fields) {
        const qsizetype equals = field.indexOf('=');
        // Each field needs a name before its first = and no second =, so an = inside a code must
        // also have been percent-encoded.
        ASSERT_GT(equals, 0) << field.constData();
        ASSERT_EQ(field.indexOf('=', equals + 1), -1) << field.constData();
        names << QString::fromLatin1(field.first(equals));
        // Decoding each value gives back the raw code, showing the encoding kept it whole rather
        // than dropping or altering characters.
        values.insert(names.last(), QUrl::fromPercentEncoding(field.sliced(equals + 1)));
    }
    // Checks names and their order, so a duplicate key or q field from the map would show up here.
    EXPECT_EQ(names, (QStringList{"key", "source", "target", "q"}));
    EXPECT_EQ(values.value(QStringLiteral("key")), QStringLiteral("k3yABC123"));
    EXPECT_EQ(values.value(QStringLiteral("source")), injected);
    EXPECT_EQ(values.value(QStringLiteral("target")), QStringLiteral("es=x"));
    EXPECT_EQ(values.value(QStringLiteral("q")), QStringLiteral("hi"));
}

TEST_F(GoogleTranslateAPITest, EqualNamesAnswerAtOnceAndSendNothing)
{
    // Heap-allocated like the requests send makes, so that its removal of itself can be watched
    // through a QPointer.
    auto* request = new GoogleTranslateAPI();
    QPointer<GoogleTranslateAPI> watch(request);
    EXPECT_TRUE(request->translate(QStringLiteral("Hi & bye"), QStringLiteral("ENGLISH"), QStringLiteral("ENGLISH"),
                                   &delegate));
    // Equal source and target names are answered synchronously with the text unchanged.
    ASSERT_EQ(delegate.outcomes.size(), 1u); // before translate() returned
    EXPECT_EQ(textOf(delegate.outcomes.front()), QStringLiteral("Hi & bye"));
    // No network connection is ever opened for such a request.
    EXPECT_EQ(request->connection(), nullptr);
    // Runs pending deleteLater calls, so a request that scheduled its own removal is gone after
    // this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()); // it went away after answering
    // Waits 300 ms for a request that must never arrive.
    EXPECT_FALSE(server->waitForRequests(1, 300));
}

// The reader decodes entities, strips tags, turns block tags into a separator and collapses runs
// of spaces. It takes only the first translation, and markup alone or an empty string gives an
// empty but present text.
TEST_F(GoogleTranslateAPITest, ReadsTheTranslationOutOfTheReply)
{
    const struct {
        const char* what;
        QByteArray body;
        std::optional<QString> text;
    } cases[] = {
        {"entities, double space and bold", serviceReply(QStringLiteral("It&#39;s  a <b>test</b>")),
         QStringLiteral("It's a test")},
        {"markup and non-Latin text",
         serviceReply(QStringLiteral("<p>Привет, &quot;мир&quot;</p><p>你好 &amp; 안녕</p>")),
         QStringLiteral("Привет, \"мир\" 你好 & 안녕")},
        {"digits", serviceReply(QStringLiteral("1, 2, 3 and 8")), QStringLiteral("1, 2, 3 and 8")},
        {"the first of several", R"({"data":{"translations":[{"translatedText":"uno"},{"translatedText":"dos"}]}})",
         QStringLiteral("uno")},
        // What the service sends for a text with nothing to translate: an empty translation, not a broken reply.
        {"empty translated text", serviceReply(QString()), QString()},
        {"markup alone", serviceReply(QStringLiteral("<br/> ")), QString()},
    };
    // Each case resets the outcomes because send requires exactly one.
    for (const auto& c : cases) {
        delegate.outcomes.clear();
        answerWith(reply(200, c.body));
        const Outcome outcome = send(QStringLiteral("text"));
        ASSERT_TRUE(isText(outcome)) << c.what;
        EXPECT_EQ(textOf(outcome), c.text) << c.what;
    }
}

// JSON may escape half of a surrogate pair on its own. Each such half reaches the screen, the clipboard and the
// history as U+FFFD; stored as it came, SQLite would pair it with its neighbour and lose that character.
TEST_F(GoogleTranslateAPITest, ALoneHalfOfASurrogatePairArrivesAsAReplacementCharacter)
{
    // JSON escapes as written in the reply, with the UTF-16 text expected after reading. Every
    // unpaired half becomes U+FFFD while a proper pair is kept.
    const struct {
        const char* what;
        const char* translatedText; // as written in the reply's JSON
        const char16_t* text;
    } cases[] = {
        {"a pair kept", R"(C\ud83d\ude00D)", u"C\U0001F600D"},
        {"a lone high half", R"(A\ud800B)", u"A\uFFFDB"},
        {"a lone low half", R"(B\udc00C)", u"B\uFFFDC"},
        {"a high half at the end", R"(D\ud83d)", u"D\uFFFD"},
        {"a low half at the start", R"(\ude00E)", u"\uFFFDE"},
        {"a pair the wrong way round", R"(\ude00\ud83d)", u"\uFFFD\uFFFD"},
        {"a high half before a pair", R"(\ud83d\ud83d\ude00)", u"\uFFFD\U0001F600"},
        {"all of them", R"(A\ud800B\udc00C\ud83d\ude00D)", u"A\uFFFDB\uFFFDC\U0001F600D"},
        {"halves on either side of a tag stay apart", R"(\ud83d<b>\ude00</b>)", u"\uFFFD\uFFFD"},
        {"a half next to a reference to the other half", R"(\ud83d&#xDE00;)", u"\uFFFD\uFFFD"},
    };
    // A history database in a temporary file, used to show that a replacement character survives a
    // round trip through storage.
    ObjectStore store(tempPath(QStringLiteral("history.sqlite")));
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    for (const auto& c : cases) {
        delegate.outcomes.clear();
        // The escapes go into the JSON verbatim, so the client's own JSON reader decodes them.
        answerWith(
            reply(200, QByteArray(R"({"data":{"translations":[{"translatedText":")") + c.translatedText + R"("}]}})"));
        const Outcome outcome = send(QStringLiteral("text"));
        ASSERT_TRUE(isText(outcome)) << c.what;
        const QString expected = QString::fromUtf16(c.text);
        EXPECT_EQ(textOf(outcome), expected) << c.what;

        // The history keeps what was delivered, character for character.
        NodeRecord pair;
        pair.text1 = QStringLiteral("text");
        pair.text2 = textOf(outcome);
        // save returns the new row ids, or nothing on failure with the reason in error.
        const auto ids = store.save({pair}, {}, &error);
        ASSERT_TRUE(ids && ids->size() == 1) << error.toStdString();
        const auto stored = store.fetchByIds(*ids, &error);
        ASSERT_TRUE(stored && stored->size() == 1) << error.toStdString();
        // The text read back must equal the delivered text, including every U+FFFD, which shows no
        // half was stored and then joined to a neighbour.
        EXPECT_EQ(stored->front().text2, expected) << c.what;
    }
}

// A successful status without a translated text where the service puts it is the error of a reply that cannot be
// read: never an absent or empty translation that would blank the pair.
TEST_F(GoogleTranslateAPITest, ASuccessWithoutATranslationIsAnUnreadableReply)
{
    // Every way the translatedText can be missing or not a string: the status stays 200 but the
    // outcome is an UnreadableReply error.
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"no data", R"({"kind":"unexpected"})"},
        {"data not an object", R"({"data":"hola"})"},
        {"no translations", R"({"data":{}})"},
        {"translations not a list", R"({"data":{"translations":{"translatedText":"hola"}}})"},
        {"an empty list", R"({"data":{"translations":[]}})"},
        {"a first element that is no object", R"({"data":{"translations":["hola"]}})"},
        {"no translatedText", R"({"data":{"translations":[{"detectedSourceLanguage":"en"}]}})"},
        {"only a later element has one", R"({"data":{"translations":[{},{"translatedText":"hola"}]}})"},
        {"translatedText a number", R"({"data":{"translations":[{"translatedText":42}]}})"},
        {"translatedText null", R"({"data":{"translations":[{"translatedText":null}]}})"},
        {"translatedText an object", R"({"data":{"translations":[{"translatedText":{"text":"hola"}}]}})"},
        {"translatedText an array", R"({"data":{"translations":[{"translatedText":["hola"]}]}})"},
        {"translatedText true", R"({"data":{"translations":[{"translatedText":true}]}})"},
        {"a list at the top", R"([1,2,3])"},
    };
    for (const auto& c : cases) {
        delegate.outcomes.clear();
        answerWith(reply(200, c.body));
        const Outcome outcome = send(QStringLiteral("text"));
        ASSERT_FALSE(isText(outcome)) << c.what;
        EXPECT_EQ(errorOf(outcome).kind, GoogleTranslateAPIError::Kind::UnreadableReply) << c.what;
        // The reported status is the one the server sent, even though the body failed.
        EXPECT_EQ(errorOf(outcome).httpStatus, 200) << c.what;
        EXPECT_EQ(errorOf(outcome).localizedDescription,
                  QStringLiteral("The translation service sent a reply that could not be read."))
            << c.what;
    }
}

// Errors keep the service's own message when the body holds an error object. The key in that
// message is masked with an ellipsis regardless of letter case, an error object wins over a 200
// status, and a redirect is reported rather than followed.
TEST_F(GoogleTranslateAPITest, ServiceErrorsGoThroughTheFailurePathWithTheServicesMessage)
{
    const struct {
        const char* what;
        int status;
        QByteArray body;
        GoogleTranslateAPIError::Kind kind;
        QString description;
    } cases[] = {
        {"wrong key", 400, serviceError(400, QStringLiteral("API key not valid. Please pass a valid API key.")),
         GoogleTranslateAPIError::Kind::Service, QStringLiteral("API key not valid. Please pass a valid API key.")},
        {"exhausted quota", 403, serviceError(403, QStringLiteral("Daily Limit Exceeded")),
         GoogleTranslateAPIError::Kind::Service, QStringLiteral("Daily Limit Exceeded")},
        {"key echoed back is hidden", 400, serviceError(400, QStringLiteral("Key k3yABC123 refused")),
         GoogleTranslateAPIError::Kind::Service, QStringLiteral("Key … refused")},
        {"key echoed in other letters is hidden", 400, serviceError(400, QStringLiteral("Key K3YABC123 refused")),
         GoogleTranslateAPIError::Kind::Service, QStringLiteral("Key … refused")},
        {"error status without an error object", 500, "<html>Internal error</html>",
         GoogleTranslateAPIError::Kind::Service,
         QStringLiteral("The translation service answered with an error (HTTP 500).")},
        {"error object with status 200", 200, serviceError(400, QStringLiteral("Invalid Value")),
         GoogleTranslateAPIError::Kind::Service, QStringLiteral("Invalid Value")},
        {"redirect is not followed", 307, QByteArray(), GoogleTranslateAPIError::Kind::Service,
         QStringLiteral("The translation service answered with an error (HTTP 307).")},
        {"not JSON", 200, "<html><body>Hello</body></html>", GoogleTranslateAPIError::Kind::UnreadableReply,
         QStringLiteral("The translation service sent a reply that could not be read.")},
        {"not UTF-8", 200, QByteArray("{\"data\":{\"translations\":[{\"translatedText\":\"\xff\xfe\"}]}}"),
         GoogleTranslateAPIError::Kind::UnreadableReply,
         QStringLiteral("The translation service sent a reply that could not be read.")},
        {"empty body", 200, QByteArray(), GoogleTranslateAPIError::Kind::UnreadableReply,
         QStringLiteral("The translation service sent a reply that could not be read.")},
    };
    for (const auto& c : cases) {
        delegate.outcomes.clear();
        // Each case sets its own status and body before its send.
        answerWith(reply(c.status, c.body));
        const Outcome outcome = send(QStringLiteral("text"));
        ASSERT_FALSE(isText(outcome)) << c.what;
        EXPECT_EQ(errorOf(outcome).kind, c.kind) << c.what;
        EXPECT_EQ(errorOf(outcome).httpStatus, c.status) << c.what;
        EXPECT_EQ(errorOf(outcome).localizedDescription, c.description) << c.what;
    }
}

TEST_F(GoogleTranslateAPITest, TransportFailuresAreReported)
{
    using B = LoopbackHttpServer::Response::Behaviour;
    // DropAfterHeaders ends the connection mid-reply and CloseAtOnce before any reply. Both must
    // surface as Transport errors with some description.
    for (const B behaviour : {B::DropAfterHeaders, B::CloseAtOnce}) {
        delegate.outcomes.clear();
        // A long enough body makes dropping it after the headers leave the reply incomplete.
        LoopbackHttpServer::Response r = reply(200, serviceReply(QStringLiteral("a long enough translated text")));
        r.behaviour = behaviour;
        answerWith(r);
        const Outcome outcome = send(QStringLiteral("text"));
        ASSERT_FALSE(isText(outcome)) << int(behaviour);
        EXPECT_EQ(errorOf(outcome).kind, GoogleTranslateAPIError::Kind::Transport) << int(behaviour);
        EXPECT_FALSE(errorOf(outcome).localizedDescription.isEmpty());
    }
    // Nobody listening any more.
    delegate.outcomes.clear();
    // The port is saved before the server is destroyed, so the next request aims at a port where
    // nothing listens and is refused.
    const quint16 port = server->port();
    server.reset();
    // Points the service address at that dead port.
    pointServiceAt(QStringLiteral("http://127.0.0.1:%1").arg(port));
    const Outcome outcome = send(QStringLiteral("text"));
    ASSERT_FALSE(isText(outcome));
    EXPECT_EQ(errorOf(outcome).kind, GoogleTranslateAPIError::Kind::Transport);
}

TEST_F(GoogleTranslateAPITest, AServerThatNeverAnswersFailsByTimeOut)
{
    // A Hang reply accepts the request and never answers.
    LoopbackHttpServer::Response r;
    r.behaviour = LoopbackHttpServer::Response::Behaviour::Hang;
    answerWith(r);
    // Each request takes the time-out set when it is sent. One sent first with ten minutes is still waiting when
    // the one with 0.4 s gives up: its own setting ended it, however slow the machine.
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPITimeout"), 600);
    RecordingRequestDelegate patient;
    auto* patientRequest = new GoogleTranslateAPI();
    patientRequest->translate(QStringLiteral("text"), QStringLiteral("ENGLISH"), QStringLiteral("SPANISH"), &patient);
    // Waits until the first request has actually been sent, so it took the 600 seconds before the
    // setting changes.
    ASSERT_TRUE(server->waitForRequests(1));
    // The second request takes 0.4 seconds. Only its own time-out can end it before the first
    // one's.
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPITimeout"), 0.4);
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = send(QStringLiteral("text"));
    ASSERT_FALSE(isText(outcome));
    EXPECT_EQ(errorOf(outcome).kind, GoogleTranslateAPIError::Kind::TimedOut);
    EXPECT_EQ(errorOf(outcome).localizedDescription, QStringLiteral("The translation service did not answer in time."));
    // At least 300 ms rather than 400 leaves room for timer slack while still catching a request
    // that failed early.
    EXPECT_GE(clock.elapsed(), 300); // it waited for its time-out, not less
    // The first request is still waiting on its ten minutes.
    EXPECT_TRUE(patient.outcomes.empty());
    // Destroying the server closes the connection, which gives the patient request its outcome.
    server.reset(); // the patient request ends with the connection
    EXPECT_TRUE(waitUntil([&] { return !patient.outcomes.empty(); }));
}

// A fresh request object reads the map on construction.
TEST_F(GoogleTranslateAPITest, ReadsTheMapForEveryRequestObject)
{
    const struct {
        const char* what;
        QByteArray map;
        QHash<QString, QString> entries;
    } cases[] = {
        {"later entry wins, malformed lines ignored",
         fixture(QStringLiteral("translate-quirks.map")),
         {{QStringLiteral("CHINESE_SIMPLIFIED"), QStringLiteral("zh")},
          {QStringLiteral("ENGLISH"), QStringLiteral("en")},
          {QStringLiteral("TAMIL"), QString()}}},
        {"carriage returns stay in the codes",
         fixture(QStringLiteral("translate-crlf.map")),
         {{QStringLiteral("ENGLISH"), QStringLiteral("en\r")}, {QStringLiteral("SPANISH"), QStringLiteral("es\r")}}},
        {"not UTF-8 reads as empty", QByteArray("ENGLISH en\n\xff\xfe SPANISH es\n"), {}},
        {"empty file", QByteArray(), {}},
        {"a map over a megabyte reads as empty", QByteArray("ENGLISH en\n").repeated(100000), {}},
    };
    for (const auto& c : cases) {
        useMap(c.map);
        GoogleTranslateAPI request;
        EXPECT_EQ(request.langdic(), c.entries) << c.what;
    }
    // A missing map: empty, and the request still goes out.
    const QString bundle = makeBundle();
    // Passes whether the removal worked or the map was never there.
    ASSERT_TRUE(QFile::remove(bundle + QStringLiteral("/GoogleTranslateAPILang.map"))
                || !QFile::exists(bundle + QStringLiteral("/GoogleTranslateAPILang.map")));
    useBundle(bundle);
    answerWith(reply(400, serviceError(400, QStringLiteral("Invalid Value"))));
    const Outcome outcome = send(QStringLiteral("x"));
    EXPECT_FALSE(isText(outcome));
    // With no map both codes are empty, yet the request is still sent and the service's 400 is
    // reported.
    EXPECT_EQ(server->requests().first().body, "key=k3yABC123&source=&target=&q=x");
}

TEST_F(GoogleTranslateAPITest, AMapFileChangedWhileRunningIsReadAgain)
{
    const QString bundle = makeBundle();
    useBundle(bundle);
    const QString path = bundle + QStringLiteral("/GoogleTranslateAPILang.map");
    // Writes the map and then sets its modification time explicitly, so the test controls the time
    // instead of the clock's resolution.
    const auto writeMap = [&](const QByteArray& text, const QDateTime& when) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // Sixty seconds in the past, so that even the later write at +30 s never carries a future
    // time.
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-60);
    writeMap("ENGLISH en\nSPANISH es\n", earlier);
    EXPECT_EQ(GoogleTranslateAPI().langdic().value(QStringLiteral("SPANISH")), QStringLiteral("es"));
    // Same size, a later date: the file is read again.
    writeMap("ENGLISH en\nSPANISH ES\n", earlier.addSecs(30));
    EXPECT_EQ(GoogleTranslateAPI().langdic().value(QStringLiteral("SPANISH")), QStringLiteral("ES"));
    answerWith(reply(200, serviceReply(QStringLiteral("hola"))));
    send(QStringLiteral("hi"));
    ASSERT_EQ(server->requests().size(), 1);
    // The reread code reaches the wire as ES.
    EXPECT_EQ(server->requests().first().body, "key=k3yABC123&source=en&target=ES&q=hi");
    // A map that is gone reads as empty again, and one put back is read.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(GoogleTranslateAPI().langdic().isEmpty());
    // Put back with the earlier time but a different size, so it counts as changed again and is
    // read.
    writeMap("ENGLISH en\n", earlier);
    EXPECT_EQ(GoogleTranslateAPI().langdic().size(), 1);
}

TEST_F(GoogleTranslateAPITest, CarriageReturnsOfTheMapStayInTheCodes)
{
    useMap(fixture(QStringLiteral("translate-crlf.map")));
    answerWith(reply(200, serviceReply(QStringLiteral("hola"))));
    send(QStringLiteral("hi"));
    ASSERT_EQ(server->requests().size(), 1);
    // The \r kept from the CRLF map is sent as %0D inside each code.
    EXPECT_EQ(server->requests().first().body, "key=k3yABC123&source=en%0D&target=es%0D&q=hi");
}

TEST_F(GoogleTranslateAPITest, UnknownOrAbsentNamesStillSendWithEmptyCodes)
{
    answerWith(reply(400, serviceError(400, QStringLiteral("Invalid Value"))));
    auto* request = new GoogleTranslateAPI();
    request->setAPI_key(QStringLiteral("k"));
    // A missing source name and an unknown target name both become empty codes. The request is
    // still sent, and the service's rejection is reported.
    request->translate(QStringLiteral("x"), std::nullopt, QStringLiteral("KLINGON"), &delegate);
    ASSERT_TRUE(waitUntil([this] { return !delegate.outcomes.empty(); }));
    EXPECT_EQ(server->requests().first().body, "key=k&source=&target=&q=x");
    EXPECT_FALSE(isText(delegate.outcomes.front()));
}

TEST_F(GoogleTranslateAPITest, TheServiceAddressComesFromTheSettings)
{
    const struct {
        const char* base;
        const char* host;
        const char* url;
    } cases[] = {
        {"", "", "https://translation.googleapis.com/language/translate/v2"},
        {"", "proxy.example:8443", "https://proxy.example:8443/language/translate/v2"},
        {"https://gateway.example", "", "https://gateway.example/language/translate/v2"},
        {"http://127.0.0.1:8080", "", "http://127.0.0.1:8080/language/translate/v2"},
        {"http://localhost:9", "", "http://localhost:9/language/translate/v2"},
        // The key never travels in clear to another machine, nor to an address that is no host; a refused
        // setting is not replaced by the public host.
        {"http://gateway.example", "", ""},
        {"ftp://127.0.0.1", "other.example", ""},
        {"", "evil.example/path?x", ""},
        {"https://user:pw@gateway.example", "", ""},
    };
    // The settings persist between cases, so each case overwrites both keys.
    UserDefaults& defaults = UserDefaults::standard();
    for (const auto& c : cases) {
        defaults.setObject(QStringLiteral("GoogleTranslateAPIBaseURL"), QString::fromUtf8(c.base));
        defaults.setObject(QStringLiteral("GoogleTranslateAPIHost"), QString::fromUtf8(c.host));
        EXPECT_EQ(GoogleTranslateAPI::serviceUrl().toString(), QString::fromUtf8(c.url)) << c.base << " " << c.host;
    }
}

// A refused address ends the request before anything is sent. The error names the offending
// setting and never contains the key.
TEST_F(GoogleTranslateAPITest, ARefusedAddressFailsWithoutSendingAnything)
{
    const struct {
        const char* base;
        const char* host;
        const char* setting;
    } cases[] = {
        {"http://gateway.example", "", "GoogleTranslateAPIBaseURL"},
        {"", "evil.example/path", "GoogleTranslateAPIHost"},
    };
    for (const auto& c : cases) {
        delegate.outcomes.clear();
        UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPIBaseURL"), QString::fromUtf8(c.base));
        UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPIHost"), QString::fromUtf8(c.host));
        const Outcome outcome = send(QStringLiteral("text"));
        ASSERT_FALSE(isText(outcome)) << c.setting;
        EXPECT_EQ(errorOf(outcome).kind, GoogleTranslateAPIError::Kind::RefusedAddress);
        EXPECT_TRUE(errorOf(outcome).localizedDescription.contains(QLatin1String(c.setting)));
        EXPECT_FALSE(errorOf(outcome).localizedDescription.contains(QLatin1String("k3yABC123")));
    }
    // The server saw no request across all cases.
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(GoogleTranslateAPITest, HostileRepliesFailInsteadOfExhaustingTheApp)
{
    using K = GoogleTranslateAPIError::Kind;
    // 80,000 nested brackets are parsed as JSON; this deep nesting must end as an unreadable
    // reply.
    const QByteArray nested = QByteArray(80000, '[') + QByteArray(80000, ']');
    LoopbackHttpServer::Response announcedHuge = reply(200, serviceReply(QStringLiteral("hola")));
    // Announces a 600 MB body in the header while sending a short one.
    announcedHuge.contentLength = 600LL * 1000 * 1000;
    LoopbackHttpServer::Response unannouncedHuge =
        reply(200, QByteArray("{\"data\":{\"translations\":[{\"translatedText\":\"")
                       + QByteArray(GoogleTranslateAPI::kMaxReplyBytes + 1000, 'a') + "\"}]}}");
    // -1 sends no Content-Length, so only counting the bytes received can stop this reply, which
    // exceeds kMaxReplyBytes by 1,000.
    unannouncedHuge.contentLength = -1;
    // The kind tells which limit ended the request (a client waiting for the announced body would time out); the
    // time catches only a reply that is read for as long as the request may take.
    const struct {
        const char* what;
        LoopbackHttpServer::Response response;
        K kind;
        qint64 withinMs;
    } cases[] = {
        {"80,000 nested brackets", reply(200, nested), K::UnreadableReply, 30000},
        {"600 MB announced in the header", announcedHuge, K::TooLarge, 30000},
        {"more than the limit without a length", unannouncedHuge, K::TooLarge, 30000},
    };
    for (const auto& c : cases) {
        delegate.outcomes.clear();
        answerWith(c.response);
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = send(QStringLiteral("text"));
        ASSERT_FALSE(isText(outcome)) << c.what;
        EXPECT_EQ(errorOf(outcome).kind, c.kind) << c.what;
        EXPECT_FALSE(errorOf(outcome).localizedDescription.isEmpty()) << c.what;
        // Thirty seconds catches only a reply read for as long as a request may last, not normal
        // slowness.
        EXPECT_LT(clock.elapsed(), c.withinMs) << c.what;
    }
}

// Replies within the size limit whose text is still more than a window can show: the service's message is cut to a
// readable length, and a translation far longer than the text sent is refused.
TEST_F(GoogleTranslateAPITest, WhatAReplyPutsOnTheScreenIsBounded)
{
    using K = GoogleTranslateAPIError::Kind;
    // The most UTF-16 units a description may hold. The ellipsis counts as one unit, so a cut
    // keeps longest - 1 units plus the ellipsis.
    const qsizetype longest = GoogleTranslateAPI::kLongestServiceMessage;
    const QString ellipsis(QChar(0x2026));
    // 9 MiB divided by 27, the phrase's length, gives 349,525 repetitions.
    const QString words = QStringLiteral("Request payload too large. ").repeated(9 * 1024 * 1024 / 27);
    // Each "<b>&amp;" reads as a single "&", giving 500,000 units, far over 1,050.
    const QString amps = QStringLiteral("<b>&amp;").repeated(500000);
    // The longest translation taken is ten times the text sent and 1,000 more, in UTF-16 units: for this text of
    // four characters in five units, 1,050 units.
    const QString text = QStringLiteral("t\U0001F600xt");
    // Ten times the 5 units of the text sent, plus 1,000.
    const qsizetype longestTaken = 10 * 5 + 1000;
    ASSERT_EQ(text.size(), 5);
    const struct {
        const char* what;
        LoopbackHttpServer::Response response;
        K kind;
        QString description; // the whole description, or with an ellipsis its start
    } cases[] = {
        {"a 9 MiB message", reply(400, serviceError(400, words)), K::Service,
         words.first(longest - 1).trimmed() + ellipsis},
        {"a message just short enough", reply(400, serviceError(400, QString(longest, u'm'))), K::Service,
         QString(longest, u'm')},
        {"one character more", reply(400, serviceError(400, QString(longest + 1, u'm'))), K::Service,
         QString(longest - 1, u'm') + ellipsis},
        {"never half a character", reply(403, serviceError(403, QString(longest - 2, u'm') + QStringLiteral("😀 more"))),
         K::Service, QString(longest - 2, u'm') + ellipsis},
        {"the key is hidden before the cut",
         reply(400, serviceError(400, QString(longest - 5, u'm') + QStringLiteral("k3yABC123") + words.first(1000))),
         K::Service, QString(longest - 5, u'm') + QStringLiteral("…Req") + ellipsis},
        {"500,000 ampersands", reply(200, serviceReply(amps)), K::TooLong,
         QStringLiteral("The translation service sent a translation far longer than the text sent.")},
        {"one unit past the longest translation",
         reply(200, serviceReply(QStringLiteral("\U0001F600").repeated(longestTaken / 2) + QStringLiteral("!"))),
         K::TooLong, QStringLiteral("The translation service sent a translation far longer than the text sent.")},
        {"one unit past it once the markup is gone",
         reply(200, serviceReply(QString(longestTaken + 1, u't') + QStringLiteral("<b></b>"))), K::TooLong,
         QStringLiteral("The translation service sent a translation far longer than the text sent.")},
    };
    for (const auto& c : cases) {
        delegate.outcomes.clear();
        answerWith(c.response);
        const Outcome outcome = send(text);
        ASSERT_FALSE(isText(outcome)) << c.what;
        EXPECT_EQ(errorOf(outcome).kind, c.kind) << c.what;
        EXPECT_EQ(errorOf(outcome).localizedDescription, c.description) << c.what;
        // No description is longer than the limit in any case.
        EXPECT_LE(errorOf(outcome).localizedDescription.size(), longest) << c.what;
    }
    // The longest translation taken comes through whole, in characters of one unit or of two.
    for (const QString& longest : {QString(longestTaken, u't'), QStringLiteral("\U0001F600").repeated(longestTaken / 2),
                                   QString(longestTaken, u't') + QStringLiteral("<b></b>")}) {
        delegate.outcomes.clear();
        answerWith(reply(200, serviceReply(longest)));
        const Outcome outcome = send(text);
        ASSERT_TRUE(isText(outcome));
        EXPECT_EQ(textOf(outcome)->size(), longestTaken);
    }
}

TEST_F(GoogleTranslateAPITest, AReplyWithoutALengthIsStoppedOnceItPassesTheLimit)
{
    const QByteArray start("{\"data\":{\"translations\":[{\"translatedText\":\"");
    // 200 MiB offered, far beyond what may be read.
    const qint64 whole = 200LL * 1024 * 1024;
    for (const ReplyFloods::Flood& flood : ReplyFloods::unannounced(start, whole)) {
        delegate.outcomes.clear();
        // The byte count from earlier floods is taken away, so each flood is measured alone.
        const qint64 before = server->bodyBytesWritten();
        answerWith(flood.response);
        const Outcome outcome = send(QStringLiteral("text"));
        ASSERT_FALSE(isText(outcome)) << flood.how;
        EXPECT_EQ(errorOf(outcome).kind, GoogleTranslateAPIError::Kind::TooLarge) << flood.how;
        EXPECT_EQ(errorOf(outcome).localizedDescription,
                  QStringLiteral("The translation service sent a reply far larger than any translation."))
            << flood.how;
        // Waits for the client to close the connection, so the written count is final.
        ASSERT_TRUE(waitUntil([this] { return server->openConnections() == 0; })) << flood.how;
        // The bytes sent can exceed the limit only by what was already in flight when the client
        // stopped reading.
        EXPECT_LT(server->bodyBytesWritten() - before, GoogleTranslateAPI::kMaxReplyBytes + ReplyFloods::kInFlightBytes)
            << flood.how;
    }
}

TEST_F(GoogleTranslateAPITest, ACompressedReplyIsNeverInflated)
{
    // Asked for as it is; a service that compresses all the same sends what no reader takes for a translation.
    LoopbackHttpServer::Response bomb =
        reply(200, ReplyFloods::gzipBomb("{\"data\":{\"translations\":[{\"translatedText\":\"", 16LL * 1024 * 1024));
    bomb.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    answerWith(bomb);
    const Outcome outcome = send(QStringLiteral("text"));
    ASSERT_FALSE(isText(outcome));
    // The body is never inflated, and the compressed bytes fail as JSON.
    EXPECT_EQ(errorOf(outcome).kind, GoogleTranslateAPIError::Kind::UnreadableReply);
    ASSERT_EQ(server->requests().size(), 1);
    // The client asks for the reply as it is, without compression.
    EXPECT_EQ(server->requests().first().headers.value("accept-encoding"), "identity");
}

TEST_F(GoogleTranslateAPITest, AServerThatDripsFailsAtTheWholeRequestDeadline)
{
    // The transfer time-out is 10 seconds, while the whole-request deadline is 1.5.
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPITimeout"), 10);
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPIDeadline"), 1.5);
    // A byte every 0.1 s, far inside the transfer time-out, and two minutes to send it all: only the deadline ends
    // the request before send() gives up waiting.
    LoopbackHttpServer::Response r = reply(200, serviceReply(QString(1200, u'd')));
    // About 1,250 bytes at 0.1 s each would take roughly two minutes, well past send's 60-second
    // wait.
    r.behaviour = LoopbackHttpServer::Response::Behaviour::Drip;
    r.dripIntervalMs = 100;
    answerWith(r);
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = send(QStringLiteral("text"));
    ASSERT_FALSE(isText(outcome));
    EXPECT_EQ(errorOf(outcome).kind, GoogleTranslateAPIError::Kind::TimedOut);
    EXPECT_EQ(errorOf(outcome).localizedDescription, QStringLiteral("The translation service did not answer in time."));
    // At least 1.4 s rather than 1.5 allows timer slack while catching an early end.
    EXPECT_GE(clock.elapsed(), 1400);
}

TEST_F(GoogleTranslateAPITest, TranslatesOverTlsWithATrustedCertificate)
{
    TlsLoopbackHttpServer tls;
    QString error;
    // A certificate made for this run, trusted by nothing until added below.
    ASSERT_TRUE(tls.makeCertificate(tempPath(), &error)) << error.toStdString();
    ASSERT_TRUE(tls.listen());
    tls.setHandler([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response r;
        r.body = serviceReply(QStringLiteral("S&eacute;curis&eacute;"));
        return r;
    });
    pointServiceAt(tls.httpsUrl().toString());

    // Not trusted yet: the TLS failure is a transport failure, and nothing reaches the server.
    Outcome outcome = send(QStringLiteral("secure"));
    ASSERT_FALSE(isText(outcome));
    EXPECT_EQ(errorOf(outcome).kind, GoogleTranslateAPIError::Kind::Transport);
    // The handshake failed, so no request reached the handler.
    EXPECT_TRUE(tls.requests().isEmpty());

    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(tls.certificate());
    // Later requests trust the certificate made above.
    GoogleTranslateAPI::setSslConfigurationForTesting(trusting);
    delegate.outcomes.clear();
    outcome = send(QStringLiteral("secure"));
    ASSERT_TRUE(isText(outcome)) << errorOf(outcome).localizedDescription.toStdString();
    // The &eacute; entities in the reply arrive decoded.
    EXPECT_EQ(textOf(outcome), QStringLiteral("Sécurisé"));
    ASSERT_EQ(tls.requests().size(), 1);
    // Over TLS the form is the same as over plain HTTP.
    EXPECT_EQ(tls.requests().first().body, "key=k3yABC123&source=en&target=es&q=secure");
}

TEST_F(GoogleTranslateAPITest, ADelegateThatWentAwayHearsNothing)
{
    answerWith(reply(200, serviceReply(QStringLiteral("hola"))));
    auto gone = std::make_unique<RecordingRequestDelegate>();
    auto* request = new GoogleTranslateAPI();
    QPointer<GoogleTranslateAPI> watch(request);
    request->translate(QStringLiteral("hi"), QStringLiteral("ENGLISH"), QStringLiteral("SPANISH"), gone.get());
    // The delegate is freed while the request is in flight. The request must not call it when the
    // answer comes.
    gone.reset();
    ASSERT_TRUE(server->waitForRequests(1));
    // The request still finishes and removes itself without a delegate to tell.
    EXPECT_TRUE(waitUntil([&] { return watch.isNull(); })); // finished quietly and went away
}

}
