/*
 * Implements the TranslatingTest fixture. SetUp starts a loopback server whose handler decodes the
 * form fields q and target from each request body and passes them to the replaceable answer
 * function. By default that function replies "<target>:<text>" in the translation service's JSON
 * shape. useEditionWithService points the app's service settings at the server. showMainScreen and
 * openEditingScene bring scenes up and wait until they are visible, and sentTexts, takeAlerts and
 * waitFor let tests observe requests, alerts and asynchronous results.
 */
#include "TranslatingFixture.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ScreenStack.h"
#include "platform/ui/Storyboard.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

namespace {
// QJson escapes the text, so any characters survive; "es:Hi" becomes
// {"data":{"translations":[{"translatedText":"es:Hi"}]}}.
QByteArray serviceReply(const QString& translatedText)
{
    const QJsonObject translation{{QStringLiteral("translatedText"), translatedText}};
    const QJsonObject data{{QStringLiteral("translations"), QJsonArray{translation}}};
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

// Bodies are form-encoded, where '+' means a space, but QUrlQuery keeps '+' literal, so it is
// replaced before percent-decoding; "q=Good+morning" gives "Good morning", and a real plus arrives
// as %2B and survives. A missing field gives an empty string.
QString field(const QByteArray& body, const char* name)
{
    QByteArray form = body;
    form.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(form)).queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}
}

void TranslatingTest::SetUp()
{
    ScreenTest::SetUp();
    KLViewController::registerClass();
    // A fresh server for each test, so requests() holds only this test's traffic.
    service = std::make_unique<LoopbackHttpServer>();
    ASSERT_TRUE(service->listen());
    // replyDelayMs is read when each request arrives, not at SetUp, so a test may set it after
    // SetUp.
    answer = [this](const QString& text, const QString& target) {
        LoopbackHttpServer::Response response;
        response.body = serviceReply(target + QLatin1Char(':') + text);
        response.delayMs = replyDelayMs;
        return response;
    };
    // The handler calls answer through this, so a test that assigns answer changes the replies to
    // later requests without touching the server.
    service->setHandler([this](const LoopbackHttpServer::Request& request) {
        return answer(field(request.body, "q"), field(request.body, "target"));
    });
}

void TranslatingTest::TearDown()
{
    ScreenTest::TearDown();
    service.reset();
}

void TranslatingTest::useEditionWithService(const QString& edition, std::map<QString, QByteArray> files)
{
    useEdition(edition, std::move(files));
    // Translation requests now go to the loopback server with a fixed key and a timeout of 5.
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPIBaseURL"), service->baseUrl().toString());
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPITimeout"), 5);
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPIKey"), QStringLiteral("test-key"));
}

KLViewController* TranslatingTest::showMainScreen()
{
    // An empty pair: a pair the store kept from an earlier case must not be translated on appearance.
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"));
    // Null when the initial scene is not a KLViewController; callers then fail at their ASSERT.
    auto* screen = qobject_cast<KLViewController*>(showInitialScene());
    if (!screen)
        return nullptr;
    // Appearance has run (and with it the check for a changed text) before the test sets its pair.
    if (!waitFor([screen] { return screen->isVisible(); }, 30000)) {
        ADD_FAILURE() << "the main scene did not appear";
        return nullptr;
    }
    QTest::qWait(20);
    // An edition that picks the target language at a start with an empty pair opens the picker a moment
    // later: the tests start from the bare screen once it has been closed again, never from the picker.
    if (EditionTraits::current().picksTargetLanguageAtFirstStart) {
        if (!waitFor([screen] { return screen->presentedViewController() != nullptr; }, 30000)) {
            ADD_FAILURE() << "the target language picker did not open at the first start";
            return nullptr;
        }
        // Dismissed without animation, so the wait below only has to see the presented controller
        // cleared.
        screen->dismissViewControllerAnimated(false);
        if (!waitFor([screen] { return !screen->presentedViewController() && screen->isVisible(); }, 30000)) {
            ADD_FAILURE() << "the target language picker did not close";
            return nullptr;
        }
    }
    // The screen treats the network as available whatever the machine's real connection is.
    screen->setNoInternet(false);
    return screen;
}

KLViewController* TranslatingTest::openEditingScene(KLViewController* main, int sideTag)
{
    // sideTag 1 picks the source side's edit button; any other value picks the language-2 button.
    QAbstractButton* edit = main->view()->findChild<QAbstractButton*>(sideTag == 1 ? QStringLiteral("btnEditL1")
                                                                                   : QStringLiteral("btnEditL2"));
    if (!edit)
        return nullptr;
    edit->click();
    auto* second = qobject_cast<KLViewController*>(main->presentedViewController());
    // A scene that never arrives is none: the caller stops there rather than going on from the main scene.
    if (second && !waitFor([second] { return second->isVisible(); }, 30000))
        return nullptr;
    return second;
}

QStringList TranslatingTest::sentTexts() const
{
    QStringList texts;
    // Every recorded request counts, including failed and repeated ones, in arrival order.
    for (const LoopbackHttpServer::Request& request : service->requests())
        texts << field(request.body, "q");
    return texts;
}

QStringList TranslatingTest::takeAlerts(const KLViewController* screen)
{
    QStringList alerts;
    if (!screen || !screen->view())
        return alerts;
    // Only visible boxes are read; each one is closed with done(0), so a later call will not
    // report it again.
    for (QMessageBox* box : screen->view()->findChildren<QMessageBox*>()) {
        if (!box->isVisible())
            continue;
        alerts << box->text() + QStringLiteral(" | ") + box->informativeText();
        box->done(0);
    }
    return alerts;
}

QString TranslatingTest::localized(const char* key)
{
    return KLConfigurator::sharedInstance()->localize(QString::fromLatin1(key));
}

bool TranslatingTest::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    // The condition is checked once more after the deadline, so a result that arrived during the
    // last qWait still counts.
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(10);
    return condition();
}
