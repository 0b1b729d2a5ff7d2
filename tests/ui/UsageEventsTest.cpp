/*
 * Checks which analytics hits the translation screen sends, using a loopback HTTP server that
 * listens as the analytics host. Each test shows the main screen of an edition whose stored
 * analytics host points at that server, drives a translation, the picker, the swap or the rate
 * button, then decodes each posted form body into a "category/action/label" string and compares
 * the list in order. SetUp must start the server before showEditionReporting reads its base URL.
 */
#include "TranslatingFixture.h"

#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/UserDefaults.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Storyboard.h"
#include "services/KLTranslator.h"
#include "support/LinkCatcher.h"
#include "ui/KLLanguageTableViewController.h"
#include "ui/ScreenClasses.h"

#include <QTest>
#include <QUrlQuery>

namespace {

// The event hits that reached the analytics server, as "category/action/label".
QStringList hitsAt(const LoopbackHttpServer& server)
{
    QStringList hits;
    for (const LoopbackHttpServer::Request& request : server.requests()) {
        QByteArray form = request.body;
        // Form bodies encode spaces as '+', which QUrlQuery leaves as they are, so without this a
        // pair label would read "English+-+French".
        form.replace('+', ' ');
        const QUrlQuery fields(QString::fromUtf8(form));
        // A field absent from the body comes back empty, so such a hit still yields two slashes,
        // for example "Text/TextSize/".
        const auto field = [&](const char* name) {
            return fields.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
        };
        hits << field("ec") + QLatin1Char('/') + field("ea") + QLatin1Char('/') + field("el");
    }
    return hits;
}

class UsageEventsTest : public TranslatingTest {
protected:
    void SetUp() override
    {
        TranslatingTest::SetUp();
        // The server must be listening before its base URL is written into the user defaults.
        ASSERT_TRUE(analytics.listen());
        // Every request gets a default response, so each post the tracker makes completes.
        analytics.setHandler([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response{}; });
    }
    // The edition with its translation service, an analytics tracker and the analytics host on this machine.
    KLViewController* showEditionReporting(const QString& edition, const QString& trackingId = QStringLiteral("UA-1"))
    {
        useEditionWithService(edition);
        UserDefaults::standard().setObject(QStringLiteral("AnalyticsHost"), analytics.baseUrl().toString());
        Analytics::trackerWithTrackingId(trackingId);
        KLLinguist* linguist = KLLinguist::sharedInstance();
        // With English as L1 and French as L2, the language events below are labelled with those
        // English names.
        linguist->setL1(linguist->languageForCode(QStringLiteral("en_US")));
        linguist->setL2(linguist->languageForCode(QStringLiteral("fr_FR")));
        return showMainScreen();
    }
    void translate(KLViewController* screen, const QString& text)
    {
        setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), text);
        screen->txtL1()->setPlainText(text); // what the user typed
        KLTranslator::sharedInstance()->setCanPerformTranslation(true);
        screen->translate(screen->btnTranslate());
        // The count is taken from the current number of service requests, so each call waits only
        // for the request its own translation adds.
        ASSERT_TRUE(service->waitForRequests(int(service->requests().size()) + 1));
    }
    LoopbackHttpServer analytics;
};

TEST_F(UsageEventsTest, TheTextSizeClassCountsUtf16Units)
{
    // One character outside the Basic Multilingual Plane, which takes two UTF-16 units.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Case {
        QString text;
        const char* label;
    };
    // The bounds under test are 20 units or fewer for Short, 21 to 139 for Medium and 140 or more
    // for Large. Eleven emoji are 11 characters but 22 units, so they land in Medium.
    const Case cases[] = {
        {QString(), "Short"},
        {QString(20, QLatin1Char('a')), "Short"},
        {QString(21, QLatin1Char('a')), "Medium"},
        {QString(139, QLatin1Char('a')), "Medium"},
        {QString(140, QLatin1Char('a')), "Large"},
        {emoji.repeated(10), "Short"},  // 20 units
        {emoji.repeated(11), "Medium"}, // 22 units from 11 characters
        {emoji.repeated(70), "Large"},  // 140 units
    };
    for (const Case& c : cases)
        EXPECT_EQ(KLViewController::textSizeLabel(c.text), QLatin1String(c.label)) << c.text.size();
}

// Edition QX: each translation started sends its text size, then the pair by English names, to the analytics host.
TEST_F(UsageEventsTest, ATranslationInQXSendsTheTextSizeThenThePair)
{
    KLViewController* screen = showEditionReporting(QStringLiteral("QX"));
    ASSERT_NE(screen, nullptr);
    translate(screen, QString(30, QLatin1Char('w')));
    // Both hits must arrive, in this order: the text size first, then the pair.
    ASSERT_TRUE(analytics.waitForRequests(2));
    EXPECT_EQ(hitsAt(analytics), QStringList({QStringLiteral("Text/TextSize/Medium"),
                                              QStringLiteral("Languages/L1-L2/English - French")}));
    EXPECT_EQ(analytics.requests().front().path, QByteArray("/collect"));

    // The picker's events and an unknown action.
    screen->sendLanguagesEventForAction(QStringLiteral("L1"));
    screen->sendLanguagesEventForAction(QStringLiteral("L2"));
    // "L3" names no known action.
    screen->sendLanguagesEventForAction(QStringLiteral("L3"));
    ASSERT_TRUE(analytics.waitForRequests(4));
    // After four hits, the wait leaves time for a fifth to arrive. mid(2) holding exactly two
    // entries then shows that "L3" sent nothing.
    QTest::qWait(200);
    EXPECT_EQ(hitsAt(analytics).mid(2),
              QStringList({QStringLiteral("Languages/L1/English"), QStringLiteral("Languages/L2/French")}));
}

// Edition QX: a swap, a source and a target language chosen in the picker, and the rate button each send theirs.
TEST_F(UsageEventsTest, SwapPickerChoicesAndRateInQXSendTheirEvents)
{
    LinkCatcher store({QStringLiteral("https"), QStringLiteral("http")});
    KLViewController* screen = showEditionReporting(QStringLiteral("QX"));
    ASSERT_NE(screen, nullptr);
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QString());
    // After the swap, L1 is French and L2 is English, so the picker hits below carry those names.
    screen->btnSwap()->click(); // French - English from here on
    auto* picker = qobject_cast<KLLanguageTableViewController*>(
        mainStoryboard()->instantiateViewControllerWithIdentifier(QStringLiteral("LanguageTable")));
    ASSERT_NE(picker, nullptr);
    // Keeping the picker's view with the test's windows ties its lifetime to theirs.
    m_windows.emplace_back(picker->view());
    // Three modes are finished here, yet the expected list holds only two Languages hits.
    for (int mode : {3, 4, 5}) {
        picker->setLanguageViewMode(mode);
        screen->languageTableViewDidFinish(picker);
    }
    screen->rate(nullptr);
    ASSERT_TRUE(analytics.waitForRequests(4));
    QTest::qWait(200);
    EXPECT_EQ(hitsAt(analytics),
              QStringList({QStringLiteral("Buttons/Swap/Swap_pressed"), QStringLiteral("Languages/L1/French"),
                           QStringLiteral("Languages/L2/English"), QStringLiteral("Rate/RateSource/FirstView")}));
}

// Editions that do not report send nothing, whatever the text; QX without a tracking id makes no tracker.
TEST_F(UsageEventsTest, OtherEditionsAndAnEmptyTrackingIdSendNothing)
{
    struct Case {
        const char* edition;
        const char* trackingId;
    };
    // DM with a valid id, then QX with an id made only of spaces.
    for (const Case& c : {Case{"DM", "UA-1"}, Case{"QX", "  "}}) {
        SCOPED_TRACE(c.edition);
        KLViewController* screen = showEditionReporting(QLatin1String(c.edition), QLatin1String(c.trackingId));
        ASSERT_NE(screen, nullptr);
        translate(screen, QStringLiteral("Hello"));
        // Sending the text-size event directly must also produce no hit.
        screen->sendTextSizeEvent();
        QTest::qWait(300);
        // Nothing is expected, so there is nothing to wait for; the fixed pause above gives any
        // stray hit time to arrive.
        EXPECT_TRUE(analytics.requests().isEmpty());
        m_windows.clear();
        // The second case then starts without the analytics state left by the first.
        Analytics::resetForTesting();
    }
}

}
