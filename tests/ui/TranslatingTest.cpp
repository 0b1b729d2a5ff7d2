#include "TranslatingFixture.h"

#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ChatTableView.h"
#include "platform/ui/GenieTransition.h"
#include "services/KLTranslator.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace {

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }

// translate: over the flag, the network, the text, the sender and the edition.
TEST_F(TranslatingTest, TranslateDecidesByFlagNetworkTextAndSender)
{
    struct Case {
        const char* name;
        const char* edition;
        bool flag;
        bool offline;
        const char* typed;
        bool withSender;
        QStringList sent;       // texts that reach the service
        const char* alert;      // message key of the alert, or null
        bool switched;          // language 2 made active at once
        const char* text1After; // the pair's text1 after the call
    };
    const Case cases[] = {
        {"nothing new: shortcut to language 2", "DM", false, false, "Hi", true, {}, nullptr, true, "Hi"},
        {"nothing new, offline: still the shortcut", "DM", false, true, "Hi", true, {}, nullptr, true, "Hi"},
        {"offline with a text", "DM", true, true, "Hi", true, {}, "NoInternetDetail", false, "Hi"},
        {"offline with no text: the network comes first",
         "DM",
         true,
         true,
         "",
         true,
         {},
         "NoInternetDetail",
         false,
         ""},
        {"only spaces, asked by the button", "DM", true, false, "  \t ", true, {}, "EmptyTextMessage", false, ""},
        {"only spaces, automatic call", "DM", true, false, "  \t ", false, {}, nullptr, false, ""},
        {"trimmed of spaces and tabs, line break kept",
         "DM",
         true,
         false,
         " \tHola\n",
         true,
         {"Hola\n"},
         nullptr,
         false,
         "Hola\n"},
        {"no-break spaces are blanks too",
         "QX",
         true,
         false,
         "\u00a0Hola\u3000",
         true,
         {"Hola"},
         nullptr,
         false,
         "Hola"},
        {"GZ sends what was typed, untrimmed, as the pair's text",
         "GZ",
         true,
         false,
         "  typed  ",
         true,
         {"  typed  "},
         nullptr,
         false,
         "  typed  "},
        {"PY trims as well", "PY", true, false, "  Hola ", true, {"Hola"}, nullptr, false, "Hola"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useEditionWithService(QString::fromLatin1(c.edition));
        const int before = int(service->requests().size());
        KLViewController* screen = showMainScreen();
        ASSERT_TRUE(screen);
        // The pair already holds what was typed, but in GZ, whose pair under way takes the typed text when it is
        // sent: only the flag says whether there is something new.
        const bool takesTypedText = QLatin1String(c.edition) == QLatin1String("GZ");
        setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"),
                takesTypedText ? QStringLiteral("pair text") : QString::fromUtf8(c.typed));
        pair()->setActiveComponent(1);
        screen->txtL1()->setPlainText(QString::fromUtf8(c.typed));
        KLTranslator::sharedInstance()->setCanPerformTranslation(c.flag);
        screen->setNoInternet(c.offline);
        QObject sender;
        screen->translate(c.withSender ? &sender : nullptr);

        EXPECT_EQ(pair()->text1().value_or(QStringLiteral("<absent>")), QString::fromUtf8(c.text1After));
        EXPECT_EQ(pair()->activeComponent() == 2, c.switched);
        const QStringList alerts = takeAlerts(screen);
        if (c.alert) {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_TRUE(alerts.front().endsWith(localized(c.alert))) << alerts.front().toStdString();
        } else {
            EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char(';')).toStdString();
        }
        if (!c.sent.isEmpty())
            ASSERT_TRUE(service->waitForRequests(before + int(c.sent.size())));
        else
            QTest::qWait(100);
        EXPECT_EQ(sentTexts().mid(before), c.sent);
        // Let the answer arrive before the next case replaces the world.
        if (!c.sent.isEmpty())
            waitFor([] { return !KLTranslator::sharedInstance()->canPerformTranslation(); });
        m_windows.clear();
        QTest::qWait(10);
    }
}

TEST_F(TranslatingTest, GZTranslatesFromLanguage2WhileItIsActiveAndStoresThePairTurned)
{
    useEditionWithService(QStringLiteral("GZ"));
    KLViewController* screen = showMainScreen();
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hola amigo"));
    pair()->setActiveComponent(2);
    KLTranslator::sharedInstance()->setCanPerformTranslation(true);
    screen->translate(nullptr);
    ASSERT_TRUE(service->waitForRequests(1));
    EXPECT_EQ(QString::fromUtf8(service->requests().front().body).contains(QStringLiteral("source=es")), true);
    ASSERT_TRUE(waitFor([] { return !pair()->text2().value_or(QString()).isEmpty(); }));
    EXPECT_EQ(pair()->codeL1(), QStringLiteral("es_ES"));
    EXPECT_EQ(pair()->codeL2(), QStringLiteral("en_US"));
    EXPECT_EQ(pair()->text1(), QStringLiteral("Hola amigo"));
    EXPECT_TRUE(pair()->text2()->endsWith(QStringLiteral(":Hola amigo")));
    // The conversation table holds the answer's bubble as its last row, in view.
    auto* table = screen->view()->findChild<ChatTableView*>(QStringLiteral("tblMessages"));
    ASSERT_TRUE(table && table->model());
    const int rows = table->model()->rowCount();
    ASSERT_GE(rows, 2);
    const QModelIndex last = table->model()->index(rows - 1, 0);
    EXPECT_EQ(last.data().toString(), *pair()->text2());
    EXPECT_TRUE(table->viewport()->rect().intersects(table->visualRect(last)));
}

// The result is stored, then the flag goes down although storing the translation raised it.
TEST_F(TranslatingTest, AResultIsStoredThenTheFlagGoesDown)
{
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* screen = showMainScreen();
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"));
    screen->txtL1()->setPlainText(QStringLiteral("Good morning "));
    QObject sender;
    screen->translate(&sender);
    EXPECT_EQ(screen->btnTranslate()->text(), localized("Translating"));
    ASSERT_TRUE(waitFor([] { return !pair()->text2().value_or(QString()).isEmpty(); }));
    EXPECT_EQ(pair()->text1(), QStringLiteral("Good morning"));
    EXPECT_EQ(pair()->text2(), QStringLiteral("es:Good morning"));
    EXPECT_FALSE(KLTranslator::sharedInstance()->canPerformTranslation());
    EXPECT_FALSE(screen->btnTranslate()->isEnabled());
    EXPECT_EQ(screen->btnTranslate()->text(), localized("Translate"));
    EXPECT_EQ(screen->txtL2()->toPlainText(), QStringLiteral("es:Good morning"));
    EXPECT_EQ(pair()->activeComponent(), 2);

    // The store's observers raise the flag whenever the texts change, also inside the result's update.
    KLTranslator::sharedInstance()->setCanPerformTranslation(false);
    pair()->setText2(QStringLiteral("changed"));
    EXPECT_TRUE(KLTranslator::sharedInstance()->canPerformTranslation());
}

// A successful reply without a translation is an error: the alert, the old translation kept, and the translate
// button back for another try.
TEST_F(TranslatingTest, AReplyWithoutATranslationIsAnErrorAndTheUserMayAskAgain)
{
    useEditionWithService(QStringLiteral("DM"));
    const QByteArray bodies[] = {R"({"data":{"translations":[]}})",
                                 R"({"data":{"translations":[{"translatedText":null}]}})"};
    KLViewController* screen = showMainScreen();
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.constData());
        answer = [&body](const QString&, const QString&) {
            LoopbackHttpServer::Response response;
            response.body = body;
            return response;
        };
        setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hi"), QStringLiteral("old"));
        screen->updateUIFromNode();
        screen->txtL1()->setPlainText(QStringLiteral("Hello"));
        KLTranslator::sharedInstance()->setCanPerformTranslation(true);
        const qsizetype sent = service->requests().size();
        QObject sender;
        screen->translate(&sender);
        QStringList alerts;
        ASSERT_TRUE(waitFor([&] {
            alerts += takeAlerts(screen);
            return !alerts.isEmpty();
        }));
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.front().startsWith(localized("Error"))) << alerts.front().toStdString();
        EXPECT_TRUE(
            alerts.front().endsWith(QStringLiteral("The translation service sent a reply that could not be read.")))
            << alerts.front().toStdString();
        EXPECT_EQ(pair()->text1(), QStringLiteral("Hello"));
        EXPECT_EQ(pair()->text2(), QStringLiteral("old"));
        EXPECT_EQ(screen->txtL1()->toPlainText(), QStringLiteral("Hello"));
        EXPECT_EQ(screen->txtL2()->toPlainText(), QStringLiteral("old"));
        EXPECT_TRUE(KLTranslator::sharedInstance()->canPerformTranslation());
        EXPECT_TRUE(screen->btnTranslate()->isEnabled());
        EXPECT_EQ(screen->btnTranslate()->text(), localized("Translate"));
        ASSERT_TRUE(waitFor([screen] { return !screen->txtL1()->isHidden(); }));
        screen->translate(&sender);
        EXPECT_TRUE(service->waitForRequests(int(sent) + 2));
        alerts.clear();
        EXPECT_TRUE(waitFor([&] {
            alerts += takeAlerts(screen);
            return !alerts.isEmpty();
        }));
    }
}

TEST_F(TranslatingTest, AFailureKeepsThePairAndTheFlagAndBringsTheSourceBack)
{
    useEditionWithService(QStringLiteral("DM"));
    answer = [](const QString&, const QString&) {
        LoopbackHttpServer::Response response;
        response.status = 403;
        response.body = R"({"error":{"code":403,"message":"Daily Limit Exceeded","status":"PERMISSION_DENIED"}})";
        return response;
    };
    KLViewController* screen = showMainScreen();
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hello"), QStringLiteral("Hola"));
    screen->txtL1()->setPlainText(QStringLiteral("Hello there"));
    QObject sender;
    screen->translate(&sender);
    EXPECT_TRUE(screen->txtL1()->isHidden());
    ASSERT_TRUE(waitFor([screen] { return !screen->txtL1()->isHidden(); }));
    const QStringList alerts = takeAlerts(screen);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().startsWith(localized("Error")));
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("Daily Limit Exceeded")));
    EXPECT_EQ(pair()->text1(), QStringLiteral("Hello there"));
    EXPECT_EQ(pair()->text2(), QStringLiteral("Hola"));
    EXPECT_TRUE(KLTranslator::sharedInstance()->canPerformTranslation());
    EXPECT_EQ(screen->btnTranslate()->text(), localized("Translate"));
    // The source fades back in; the translation stays hidden until the next expansion.
    EXPECT_LT(Animations::alpha(screen->txtL1()), 1.0);
    ASSERT_TRUE(waitFor([screen] { return Animations::alpha(screen->txtL1()) == 1.0; }, 30000));
    EXPECT_TRUE(screen->txtL2()->isHidden());
}

// Replies within the size limit whose text no window can lay out in reasonable time: a 9 MiB error message and a
// translation of 500,000 ampersands for a short text. The alert is short, the pair keeps its texts, and the event
// loop never stalls for long (laying out either text took minutes).
TEST_F(TranslatingTest, HostileRepliesLeaveThePairAsItWasAndTheWindowResponsive)
{
    const QByteArray message = QByteArray("Request payload too large. ").repeated(9 * 1024 * 1024 / 27);
    const struct {
        const char* what;
        int status;
        QByteArray body;
    } cases[] = {
        {"a 9 MiB message", 400,
         R"({"error":{"code":400,"message":")" + message + R"(","status":"INVALID_ARGUMENT"}})"},
        {"500,000 ampersands", 200,
         R"({"data":{"translations":[{"translatedText":")" + QByteArray("<b>&amp;").repeated(500000) + R"("}]}})"},
    };
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* screen = showMainScreen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answer = [&c](const QString&, const QString&) {
            LoopbackHttpServer::Response response;
            response.status = c.status;
            response.body = c.body;
            return response;
        };
        setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hello"), QStringLiteral("Hola"));
        screen->updateUIFromNode();
        screen->txtL1()->setPlainText(QStringLiteral("Hello there"));

        // The longest time between two turns of the event loop, from the request until the alert has been shown.
        QElapsedTimer sinceTick;
        qint64 longestStall = 0;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
        sinceTick.start();
        ticks.start();
        QObject sender;
        screen->translate(&sender);
        QStringList alerts;
        ASSERT_TRUE(waitFor(
            [&] {
                alerts += takeAlerts(screen);
                return !alerts.isEmpty();
            },
            60000));
        QTest::qWait(100); // the closed alert's window has been drawn and taken down
        ticks.stop();

        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.front().startsWith(localized("Error")));
        EXPECT_LT(alerts.front().size(), 400) << alerts.front().left(400).toStdString();
        EXPECT_EQ(pair()->text1(), QStringLiteral("Hello there"));
        EXPECT_EQ(pair()->text2(), QStringLiteral("Hola"));
        EXPECT_EQ(screen->txtL2()->toPlainText(), QStringLiteral("Hola"));
        EXPECT_TRUE(KLTranslator::sharedInstance()->canPerformTranslation());
        EXPECT_LT(longestStall, 30000); // laying either text out took minutes
        ASSERT_TRUE(waitFor([screen] { return !screen->txtL1()->isHidden(); }));
    }
}

// Edition DM: the copy of the source shrinks for a second, the translation expands 0.2 s after the result.
TEST_F(TranslatingTest, DMShrinksTheSourceAndExpandsTheTranslationLater)
{
    useEditionWithService(QStringLiteral("DM"));
    replyDelayMs = 300;
    KLViewController* screen = showMainScreen();
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"));
    screen->txtL1()->setPlainText(QStringLiteral("Hello"));
    QObject sender;
    screen->translate(&sender);
    QTextEdit* copy = screen->movableTextView();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->toPlainText(), QStringLiteral("Hello"));
    EXPECT_TRUE(GenieTransition::isRunning(copy));
    EXPECT_TRUE(screen->txtL1()->isHidden());
    EXPECT_TRUE(screen->txtL2()->isHidden());

    // Timed from the moment the result is stored (the observation runs inside the store's set), so a busy
    // machine that polls late cannot make the expansion look early.
    QElapsedTimer sinceResult;
    QObject observation;
    pair()->addObserver(QStringLiteral("text2"), &observation,
                        [&sinceResult](const QString&, const QVariant&, const QVariant& now) {
                            if (!sinceResult.isValid() && !now.toString().isEmpty())
                                sinceResult.start();
                        });
    ASSERT_TRUE(waitFor([&sinceResult] { return sinceResult.isValid(); }));
    ASSERT_TRUE(waitFor([screen] { return GenieTransition::isRunning(screen->txtL2()); }, 30000));
    EXPECT_GE(sinceResult.elapsed(), 150);
    EXPECT_TRUE(screen->txtL2()->isHidden()); // the transition draws it meanwhile
    // The shrink has ended by now (1 s): the copy is gone.
    ASSERT_TRUE(waitFor([screen] { return !screen->movableTextView(); }, 30000));
    ASSERT_TRUE(waitFor([screen] { return !GenieTransition::isRunning(screen->txtL2()); }, 30000));
    EXPECT_FALSE(screen->txtL2()->isHidden());
    EXPECT_FALSE(screen->txtL1()->isHidden());
    ASSERT_TRUE(waitFor([screen] { return Animations::alpha(screen->txtL1()) == 1.0; }, 30000));

    // Nothing new: the expansion alone replays.
    screen->translate(&sender);
    EXPECT_EQ(service->requests().size(), 1);
    EXPECT_TRUE(waitFor([screen] { return GenieTransition::isRunning(screen->txtL2()); }, 30000));
}

// A reply that arrives after the user has changed the source text is not stored as its translation.
TEST_F(TranslatingTest, ALateReplyForAnOlderSourceIsNotStored)
{
    useEditionWithService(QStringLiteral("PY"));
    replyDelayMs = 200;
    KLViewController* screen = showMainScreen();
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"));
    screen->txtL1()->setPlainText(QStringLiteral("Hello"));
    QObject sender;
    screen->translate(&sender);
    ASSERT_TRUE(service->waitForRequests(1));
    screen->txtL1()->setPlainText(QStringLiteral("Hello again"));
    QTest::qWait(400);
    EXPECT_EQ(pair()->text2(), QString()); // as it was
    EXPECT_EQ(screen->txtL1()->toPlainText(), QStringLiteral("Hello again"));
    EXPECT_TRUE(KLTranslator::sharedInstance()->canPerformTranslation());
}

TEST_F(TranslatingTest, ANewPairRaisesTheFlagAndShowsEmptyTexts)
{
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* screen = showMainScreen();
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("a"), QStringLiteral("b"));
    screen->updateUIFromNode();
    KLNode* old = pair();
    KLTranslator::sharedInstance()->setCanPerformTranslation(false);
    screen->prepareForNewNode(nullptr);
    EXPECT_NE(pair(), old);
    EXPECT_TRUE(KLTranslator::sharedInstance()->canPerformTranslation());
    EXPECT_EQ(screen->txtL1()->toPlainText(), QString());
    EXPECT_EQ(screen->txtL2()->toPlainText(), QString());
}

}
