#pragma once
// Shared by the translation tests: a delegate that records what it hears and a fixture with a loopback service.
#include "platform/UserDefaults.h"
#include "services/GoogleTranslateAPI.h"
#include "services/KLTranslator.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>

namespace translate_test {

// One outcome as a delegate heard it: a text (possibly absent) or an error.
using Outcome = std::variant<std::optional<QString>, GoogleTranslateAPIError>;

inline bool isText(const Outcome& o) { return std::holds_alternative<std::optional<QString>>(o); }
inline const std::optional<QString>& textOf(const Outcome& o) { return std::get<std::optional<QString>>(o); }
inline const GoogleTranslateAPIError& errorOf(const Outcome& o) { return std::get<GoogleTranslateAPIError>(o); }

class RecordingRequestDelegate : public QObject, public GoogleTranslateAPIDelegate {
public:
    void translateDidFinished(GoogleTranslateAPI*, const std::optional<QString>& text) override
    {
        outcomes.push_back(text);
    }
    void translate(GoogleTranslateAPI*, const GoogleTranslateAPIError& error) override { outcomes.push_back(error); }
    void translateProgress(GoogleTranslateAPI*, const QString& message) override { progress << message; }
    std::vector<Outcome> outcomes;
    QStringList progress;
};

class RecordingTranslatorDelegate : public QObject, public KLTranslatorDelegate {
public:
    void translator(KLTranslator*, const std::optional<QString>& results) override { outcomes.push_back(results); }
    void translator(KLTranslator*, const GoogleTranslateAPIError& error) override { outcomes.push_back(error); }
    std::vector<Outcome> outcomes;
};

// Runs the event loop until `done` holds or the time is up.
template <typename Done>
bool waitUntil(Done done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// A successful reply as the service sends it.
inline QByteArray serviceReply(const QString& translatedText)
{
    const QJsonObject translation{{QStringLiteral("translatedText"), translatedText}};
    const QJsonObject data{{QStringLiteral("translations"), QJsonArray{translation}}};
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

// The service's error object, as it answers a wrong key or an exhausted quota.
inline QByteArray serviceError(int code, const QString& message)
{
    const QJsonObject error{{QStringLiteral("code"), code},
                            {QStringLiteral("message"), message},
                            {QStringLiteral("status"), QStringLiteral("INVALID_ARGUMENT")}};
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact);
}

inline QByteArray fixture(const QString& name)
{
    QFile file(TestEnvironment::dataPath(QStringLiteral("services/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A bundle with the given translation-code map and the settings pointing the service at a loopback server.
class TranslateServiceTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        server = std::make_unique<LoopbackHttpServer>();
        ASSERT_TRUE(server->listen());
        useMap(fixture(QStringLiteral("translate-lang.map")));
        pointServiceAt(server->baseUrl().toString());
    }
    void TearDown() override
    {
        GoogleTranslateAPI::setSslConfigurationForTesting(std::nullopt);
        server.reset();
        AppTest::TearDown();
    }
    void useMap(const QByteArray& map) { useBundle(makeBundle({{QStringLiteral("GoogleTranslateAPILang.map"), map}})); }
    static void pointServiceAt(const QString& base)
    {
        UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPIBaseURL"), base);
    }
    void answerWith(LoopbackHttpServer::Response response)
    {
        server->setHandler([response](const LoopbackHttpServer::Request&) { return response; });
    }
    static LoopbackHttpServer::Response reply(int status, const QByteArray& body)
    {
        LoopbackHttpServer::Response r;
        r.status = status;
        r.body = body;
        return r;
    }

    std::unique_ptr<LoopbackHttpServer> server;
};

}
