/*
 * Tests the shared translator against the fixture's loopback service: how it decodes the key, the
 * request body it sends, the answer it gives itself when both languages share a simple name, reply
 * order, which delegate a result reaches, transport failures, and the flag set by observed pair
 * changes. The fixture clears the environment key so that only the settings supply one, and each
 * test reaches the singleton through translator(), which first points it at this test's recorder.
 */
#include "TranslateTestSupport.h"
#include "model/KLLanguage.h"
#include "services/KLTranslator.h"

using namespace translate_test;

namespace {

// Every language built here is marked for translation and uses the given name as both name and
// coreName, so two codes passed the same name share a simple name.
std::unique_ptr<KLLanguage> language(const char* code, const char* coreName)
{
    return std::make_unique<KLLanguage>(QVariantMap{{QStringLiteral("code"), QString::fromUtf8(code)},
                                                    {QStringLiteral("name"), QString::fromUtf8(coreName)},
                                                    {QStringLiteral("coreName"), QString::fromUtf8(coreName)},
                                                    {QStringLiteral("Translator"), true}});
}

class TranslatorTest : public TranslateServiceTest {
protected:
    void SetUp() override
    {
        // The key comes from the settings here, whatever the shell running the tests holds.
        m_environmentKey = qgetenv("DRAGOMAN_GOOGLETRANSLATEAPIKEY");
        // The variable is removed before the base SetUp, so anything that SetUp builds already
        // sees no environment key.
        qunsetenv("DRAGOMAN_GOOGLETRANSLATEAPIKEY");
        TranslateServiceTest::SetUp();
    }
    void TearDown() override
    {
        TranslateServiceTest::TearDown();
        // Only a non-empty value is put back, so a variable that was empty in the shell stays
        // unset after the test.
        if (!m_environmentKey.isEmpty())
            qputenv("DRAGOMAN_GOOGLETRANSLATEAPIKEY", m_environmentKey);
    }
    // The translator is one shared instance across tests, so it is pointed at this test's recorder
    // on every use; otherwise results would reach whichever delegate an earlier caller set.
    KLTranslator* translator()
    {
        KLTranslator* t = KLTranslator::sharedInstance();
        t->setDelegate(&delegate);
        return t;
    }

    RecordingTranslatorDelegate delegate;
    std::unique_ptr<KLLanguage> english = language("en_US", "English");
    std::unique_ptr<KLLanguage> spanish = language("es_ES", "Spanish");
    QByteArray m_environmentKey;
};

// The cases cover an empty key, a key with none of the patterns that passes unchanged, a lone
// character that never completes a pattern, and repeated patterns where each occurrence is
// replaced.
TEST_F(TranslatorTest, DecodesTheKeyWithItsSevenSubstitutions)
{
    const struct {
        const char* coded;
        const char* clear;
    } cases[] = {
        {"", ""},
        {"AIzaSyPlainKey_-09", "AIzaSyPlainKey_-09"}, // a plain key holds none of the patterns
        {"*!^$B#@x(%)+=:;,", "AIzaSyB-x_Qk0"},
        {";,;,*!*!", "00AIzaAIza"}, // every occurrence
        {"*", "*"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KLTranslator::decodedAPIKey(QString::fromUtf8(c.coded)), QString::fromUtf8(c.clear)) << c.coded;
}

TEST_F(TranslatorTest, SendsTheDecodedKeyAndTheSimpleNames)
{
    // The coded key stored in the settings must reach the body decoded, the entity in the reply
    // must come back as a plain character, and the query text must arrive percent-encoded.
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPIKey"), QStringLiteral("*!^$Abc;,"));
    answerWith(reply(200, serviceReply(QStringLiteral("&iexcl;Hola!"))));
    translator()->translate(QStringLiteral("Hello!"), english.get(), spanish.get());
    ASSERT_TRUE(waitUntil([this] { return !delegate.outcomes.empty(); }));
    EXPECT_EQ(textOf(delegate.outcomes.front()), QStringLiteral("¡Hola!"));
    EXPECT_EQ(server->requests().first().body, "key=AIzaSyAbc0&source=en&target=es&q=Hello%21");
    // key() returns the stored coded form, so decoding happens only when the request is built.
    EXPECT_EQ(KLTranslator::sharedInstance()->key(), QStringLiteral("*!^$Abc;,")); // kept coded
}

TEST_F(TranslatorTest, WithoutAKeyTheServicesRefusalIsAFailure)
{
    // With no key in the settings, the body carries an empty key, and the service's error message
    // becomes the error's localizedDescription.
    answerWith(reply(400, serviceError(400, QStringLiteral("Missing required parameter: key"))));
    translator()->translate(QStringLiteral("Hello"), english.get(), spanish.get());
    ASSERT_TRUE(waitUntil([this] { return !delegate.outcomes.empty(); }));
    ASSERT_FALSE(isText(delegate.outcomes.front()));
    EXPECT_EQ(errorOf(delegate.outcomes.front()).localizedDescription,
              QStringLiteral("Missing required parameter: key"));
    EXPECT_TRUE(server->requests().first().body.startsWith("key=&source=en"));
}

TEST_F(TranslatorTest, SameSimpleNameAnswersInsideTheCallAndSendsNothing)
{
    const auto chinese = language("cn_MA", "Chinese");
    const auto mandarin = language("zh_CN", "Chinese");
    // Both languages share the simple name Chinese, so the text itself comes back before translate
    // returns; that is why the outcome is checked without waiting.
    translator()->translate(QStringLiteral("你好"), chinese.get(), mandarin.get());
    ASSERT_EQ(delegate.outcomes.size(), 1u);
    EXPECT_EQ(textOf(delegate.outcomes.front()), QStringLiteral("你好"));
    // Waiting 300 ms and seeing no request shows that nothing was sent.
    EXPECT_FALSE(server->waitForRequests(1, 300));
}

TEST_F(TranslatorTest, ResultsArriveInTheOrderOfTheReplies)
{
    // The reply to "first" is held back 400 ms, so "second" is answered earlier even though it was
    // sent later.
    server->setHandler([](const LoopbackHttpServer::Request& request) {
        LoopbackHttpServer::Response r;
        const bool first = request.body.endsWith("q=first");
        r.body = serviceReply(first ? QStringLiteral("primero") : QStringLiteral("segundo"));
        r.delayMs = first ? 400 : 0;
        return r;
    });
    translator()->translate(QStringLiteral("first"), english.get(), spanish.get());
    // The second call waits until the first request has reached the server, so the two are sent in
    // a known order.
    ASSERT_TRUE(server->waitForRequests(1));
    translator()->translate(QStringLiteral("second"), english.get(), spanish.get());
    ASSERT_TRUE(waitUntil([this] { return delegate.outcomes.size() == 2; }));
    EXPECT_EQ(textOf(delegate.outcomes[0]), QStringLiteral("segundo"));
    EXPECT_EQ(textOf(delegate.outcomes[1]), QStringLiteral("primero"));
}

TEST_F(TranslatorTest, ResultsGoToTheDelegateSetWhenTheyArriveAndNowhereOnceItIsGone)
{
    LoopbackHttpServer::Response slow = reply(200, serviceReply(QStringLiteral("hola")));
    slow.delayMs = 200;
    answerWith(slow);
    translator()->translate(QStringLiteral("hi"), english.get(), spanish.get());
    RecordingTranslatorDelegate later;
    // The delegate changes after the request is sent and before the reply comes, so the result
    // goes to the delegate set when the reply is handled, not the one set when the call was made.
    KLTranslator::sharedInstance()->setDelegate(&later);
    ASSERT_TRUE(waitUntil([&] { return !later.outcomes.empty(); }));
    EXPECT_TRUE(delegate.outcomes.empty());

    auto gone = std::make_unique<RecordingTranslatorDelegate>();
    translator()->translate(QStringLiteral("hi"), english.get(), spanish.get());
    KLTranslator::sharedInstance()->setDelegate(gone.get());
    // Destroying the delegate clears the translator's pointer to it.
    gone.reset();
    EXPECT_EQ(KLTranslator::sharedInstance()->delegate(), nullptr);
    ASSERT_TRUE(server->waitForRequests(2));
    // Nothing is asserted here: the wait only gives the late reply time to arrive with no delegate
    // to receive it.
    waitUntil([] { return false; }, 400); // the reply arrives and is dropped quietly
}

TEST_F(TranslatorTest, AFailureReachesTheDelegateAsAnError)
{
    LoopbackHttpServer::Response dropped;
    // The server closes the connection without answering, which must be reported as a Transport
    // error.
    dropped.behaviour = LoopbackHttpServer::Response::Behaviour::CloseAtOnce;
    answerWith(dropped);
    translator()->translate(QStringLiteral("hi"), english.get(), nullptr);
    ASSERT_TRUE(waitUntil([this] { return !delegate.outcomes.empty(); }));
    ASSERT_FALSE(isText(delegate.outcomes.front()));
    EXPECT_EQ(errorOf(delegate.outcomes.front()).kind, GoogleTranslateAPIError::Kind::Transport);
    EXPECT_EQ(server->requests().first().body, "key=&source=en&target=&q=hi"); // an absent language has no code
}

TEST_F(TranslatorTest, ThePairsChangesRaiseTheFlagAndNeverLowerIt)
{
    const QVariant absent;
    const auto text = [](const char* s) { return QVariant(QString::fromUtf8(s)); };
    const struct {
        const char* keyPath;
        QVariant oldValue;
        QVariant newValue;
        bool before;
        bool after;
    } cases[] = {
        {"text1", text("hello"), text("hello"), false, false},
        {"text1", text("hello"), text("hullo"), false, true},
        {"text1", text(""), text("hello"), false, false}, // the first text of a fresh pair
        {"text1", absent, text("hello"), false, true},
        {"text1", text("hello"), absent, false, true},
        {"text1", text(""), absent, false, false},
        {"text2", text("hola"), text("hola"), false, false},
        {"text2", text("hola"), absent, false, true},
        {"text2", absent, absent, false, true}, // an absent new value always counts as changed
        {"text2", text(""), text("hola"), false, true},
        {"codeL1", text("en_US"), text("es_ES"), false, true},
        {"codeL1", text("en_US"), text("en_US"), false, false},
        {"codeL2", text("es_ES"), text("en_US"), false, true},
        {"activeComponent", text("0"), text("1"), false, false},
        {"text2", text("hola"), text("hola"), true, true}, // never lowered
    };
    KLTranslator* t = KLTranslator::sharedInstance();
    EXPECT_TRUE(t->canPerformTranslation()); // true at creation
    for (const auto& c : cases) {
        // Each case sets its own starting value, so the cases do not depend on one another; a call
        // either raises the flag or leaves it as it was.
        t->setCanPerformTranslation(c.before);
        t->observeValueForKeyPath(QString::fromUtf8(c.keyPath), c.oldValue, c.newValue);
        EXPECT_EQ(t->canPerformTranslation(), c.after)
            << c.keyPath << " " << c.oldValue.toString().toStdString() << " -> " << c.newValue.toString().toStdString();
    }
}

}
