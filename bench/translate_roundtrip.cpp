// A whole translation through the translator against a loopback service, next to a bare POST of the same body
// to the same server that reads the same reply: the translator's own work (map, key, encoding, JSON, HTML)
// should stay small beside the request. With the app's real translation-code map, at 100 and 30,000 characters.
#include "model/KLLanguage.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "services/GoogleTranslateAPI.h"
#include "services/KLTranslator.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A sentence repeated to `length` characters.
QString textOfLength(int length, const QString& sentence)
{
    QString text;
    while (text.size() < length)
        text += sentence;
    text.truncate(length);
    return text;
}

QString sourceText(int length)
{
    return textOfLength(length, QStringLiteral("The quick brown fox jumps over the lazy dog & then it says: "
                                               "\"Hello, world?\" 1, 2, 3. "));
}

// The service answers every request with a translation as long as the text asked for.
LoopbackHttpServer* server()
{
    static LoopbackHttpServer* s = [] {
        auto* loopback = new LoopbackHttpServer(QCoreApplication::instance());
        loopback->listen();
        loopback->setHandler([](const LoopbackHttpServer::Request& request) {
            const int length = static_cast<int>(request.body.size() / 2);
            const QJsonObject translation{
                {QStringLiteral("translatedText"),
                 textOfLength(length,
                              QStringLiteral("El r&aacute;pido zorro marr&oacute;n salta sobre el perro "
                                             "perezoso &amp; luego dice: &quot;Hola, mundo?&quot; 1, 2, 3. "))}};
            LoopbackHttpServer::Response r;
            r.body =
                QJsonDocument(QJsonObject{{QStringLiteral("data"),
                                           QJsonObject{{QStringLiteral("translations"), QJsonArray{translation}}}}})
                    .toJson(QJsonDocument::Compact);
            return r;
        });
        return loopback;
    }();
    return s;
}

void runUntil(const bool& done)
{
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

class Waiter : public QObject, public KLTranslatorDelegate {
public:
    void translator(KLTranslator*, const std::optional<QString>& results) override
    {
        ok = results.has_value();
        done = true;
    }
    void translator(KLTranslator*, const GoogleTranslateAPIError&) override
    {
        ok = false;
        done = true;
    }
    bool done = false;
    bool ok = false;
};

void BM_TranslatorWholeTranslation(benchmark::State& state)
{
    const QString text = sourceText(static_cast<int>(state.range(0)));
    const KLLanguage english(QVariantMap{{QStringLiteral("coreName"), QStringLiteral("English")}});
    const KLLanguage spanish(QVariantMap{{QStringLiteral("coreName"), QStringLiteral("Spanish")}});
    KLTranslator* translator = KLTranslator::sharedInstance();
    Waiter waiter;
    translator->setDelegate(&waiter);
    for (auto _ : state) {
        waiter.done = false;
        translator->translate(text, &english, &spanish);
        runUntil(waiter.done);
        if (!waiter.ok) {
            state.SkipWithError("translation failed");
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_BareNetworkPost(benchmark::State& state)
{
    QNetworkAccessManager manager;
    QUrl url = server()->baseUrl();
    url.setPath(QLatin1String(GoogleTranslateAPI::kPath));
    // The body the translator sends (its length decides the reply's), made once, outside the timing.
    const QByteArray body =
        GoogleTranslateAPI::requestBody(QStringLiteral("AIzaSyBenchKey0"), QStringLiteral("en"), QStringLiteral("es"),
                                        sourceText(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("X-HTTP-Method-Override", "GET");
        QNetworkReply* reply = manager.post(request, body);
        bool done = false;
        QObject::connect(reply, &QNetworkReply::finished, [&done] { done = true; });
        runUntil(done);
        benchmark::DoNotOptimize(reply->readAll());
        reply->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Alternated, so that neither side gets a warmer machine.
BENCHMARK(BM_BareNetworkPost)->Arg(100)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_TranslatorWholeTranslation)->Arg(100)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BareNetworkPost)->Arg(30000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_TranslatorWholeTranslation)->Arg(30000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// A bundle of the source resources (the real translation-code map among them) and a private settings file.
void prepareWorld(const QString& root)
{
    TestEnvironment::copySourceResourcesTo(root);
    Bundle::resetForTesting(root, {QStringLiteral("en")});
    UserDefaults::resetForTesting(QDir(root).filePath(QStringLiteral("settings.ini")));
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPIBaseURL"), server()->baseUrl().toString());
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPIKey"), QStringLiteral("*!^$BenchKey;,"));
}
}

int main(int argc, char** argv)
{
    TestEnvironment::isolateHome();
    QCoreApplication app(argc, argv);
    QTemporaryDir world;
    prepareWorld(world.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KLTranslator::resetForTesting();
    return 0;
}
