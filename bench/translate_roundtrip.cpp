// A whole translation through the translator against a bare QNetworkAccessManager POST of the same body to the
// same server, which reads the same reply; one of each per round, alternately. The server runs in a process of
// its own (reply_server), so that its work does not share the measured thread. The translator's own work (map,
// key, encoding, JSON, HTML) should stay small beside the request: at most 1.2 times the bare POST at 100
// characters, 1.5 times at 30,000. With the app's real translation-code map.
#include "Interleaved.h"
#include "model/KLLanguage.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "services/GoogleTranslateAPI.h"
#include "services/KLTranslator.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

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

// The reply server, started once; its port, or 0 when it did not start. It ends when its standard input closes.
quint16 serverPort()
{
    static const quint16 port = [] {
        int input[2], output[2];
        if (pipe(input) != 0 || pipe(output) != 0)
            return quint16(0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        char* argv[] = {const_cast<char*>(DRAGOMAN_REPLY_SERVER), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, DRAGOMAN_REPLY_SERVER, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        unsigned value = 0;
        FILE* line = fdopen(output[0], "r");
        if (spawned != 0 || !line || std::fscanf(line, "%u", &value) != 1)
            value = 0;
        // input[1] stays open for the life of this process: the server quits when it closes.
        return static_cast<quint16>(value);
    }();
    return port;
}

QUrl serverUrl() { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }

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

void BM_TranslatorVsBarePost(benchmark::State& state)
{
    const QString text = sourceText(static_cast<int>(state.range(0)));
    const KLLanguage english(QVariantMap{{QStringLiteral("coreName"), QStringLiteral("English")}});
    const KLLanguage spanish(QVariantMap{{QStringLiteral("coreName"), QStringLiteral("Spanish")}});
    KLTranslator* translator = KLTranslator::sharedInstance();
    Waiter waiter;
    translator->setDelegate(&waiter);

    QNetworkAccessManager manager;
    QUrl url = serverUrl();
    url.setPath(QLatin1String(GoogleTranslateAPI::kPath));
    // The body the translator sends (its length decides the reply's), made once, outside the timing.
    const QByteArray body = GoogleTranslateAPI::requestBody(QStringLiteral("AIzaSyBenchKey0"), QStringLiteral("en"),
                                                            QStringLiteral("es"), text);
    Interleaved::run(
        state,
        [&] {
            waiter.done = false;
            translator->translate(text, &english, &spanish);
            runUntil(waiter.done);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return waiter.ok;
        },
        [&] {
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
            request.setRawHeader("X-HTTP-Method-Override", "GET");
            // The same request on the wire as the translator's, which asks for the body uncompressed.
            request.setRawHeader("Accept-Encoding", "identity");
            QNetworkReply* reply = manager.post(request, body);
            bool done = false;
            QObject::connect(reply, &QNetworkReply::finished, [&done] { done = true; });
            runUntil(done);
            const QByteArray answer = reply->readAll();
            benchmark::DoNotOptimize(answer.data());
            const bool ok = reply->error() == QNetworkReply::NoError && !answer.isEmpty();
            reply->deleteLater();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return ok;
        });
}

BENCHMARK(BM_TranslatorVsBarePost)->Arg(100)->Arg(30000)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A bundle of the source resources (the real translation-code map among them) and a private settings file.
void prepareWorld(const QString& root)
{
    TestEnvironment::copySourceResourcesTo(root);
    Bundle::resetForTesting(root, {QStringLiteral("en")});
    UserDefaults::resetForTesting(QDir(root).filePath(QStringLiteral("settings.ini")));
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPIBaseURL"), serverUrl().toString());
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPIKey"), QStringLiteral("*!^$BenchKey;,"));
}
}

int main(int argc, char** argv)
{
    TestEnvironment::isolateHome();
    QCoreApplication app(argc, argv);
    if (serverPort() == 0) {
        std::fprintf(stderr, "the reply server did not start\n");
        return 1;
    }
    QTemporaryDir world;
    prepareWorld(world.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KLTranslator::resetForTesting();
    return 0;
}
