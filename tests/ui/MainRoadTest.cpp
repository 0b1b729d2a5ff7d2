// The main road as a user walks it, on the real scenes with the service on 127.0.0.1: type, translate, change
// the text, translate again; a slow or failing service; a reply landing while the editing scene is open.
#include "TranslatingFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Eventually.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ScreenStack.h"
#include "services/KLTranslator.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }

QString shownSource(const KLViewController* screen) { return screen->txtL1()->toPlainText().trimmed(); }

class MainRoadTest : public TranslatingTest {
protected:
    // Waits until the translation is stored and the animations have brought both texts back.
    static bool translated(KLViewController* main, const QString& text)
    {
        const QString expected = QStringLiteral("es:") + text;
        return waitFor(
            [&] {
                return main->txtL2()->toPlainText() == expected && !main->txtL1()->isHidden()
                       && !main->txtL2()->isHidden();
            },
            10000);
    }
};

// After a translation, a new text however it is made reaches the pair, enables Translate, opens in the
// editing scene and is sent.
TEST_F(MainRoadTest, ANewSourceAfterATranslationIsTranslatedAgain)
{
    struct Case {
        const char* name;
        std::function<void(QTextEdit*)> change;
    };
    const Case cases[] = {
        {"typing",
         [](QTextEdit* view) {
             view->selectAll();
             QTest::keyClicks(view, QStringLiteral("Good evening"));
         }},
        {"paste",
         [](QTextEdit* view) {
             QApplication::clipboard()->setText(QStringLiteral("Good night"));
             view->selectAll();
             QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
         }},
        // Undoes the paste that ended the first text.
        {"undo", [](QTextEdit* view) { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); }},
        {"cut",
         [](QTextEdit* view) {
             QTextCursor cursor = view->textCursor();
             cursor.setPosition(0);
             cursor.setPosition(5, QTextCursor::KeepAnchor); // "Good "
             view->setTextCursor(cursor);
             QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useEditionWithService(QStringLiteral("DM"));
        const qsizetype before = service->requests().size();
        KLViewController* main = showMainScreen();
        ASSERT_TRUE(main);
        main->txtL1()->setFocus();
        QTest::keyClicks(main->txtL1(), QStringLiteral("Good morning"));
        QApplication::clipboard()->setText(QStringLiteral(" all"));
        QTest::keyClick(main->txtL1(), Qt::Key_V, Qt::ControlModifier);
        const QString first = QStringLiteral("Good morning all");
        EXPECT_TRUE(main->btnTranslate()->isEnabled());
        QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
        ASSERT_TRUE(translated(main, first));
        EXPECT_FALSE(main->btnTranslate()->isEnabled());

        c.change(main->txtL1());
        const QString second = shownSource(main);
        ASSERT_NE(second, first);
        ASSERT_FALSE(second.isEmpty());
        EXPECT_EQ(pair()->text1(), second);
        EXPECT_TRUE(main->btnTranslate()->isEnabled());

        // The pencil opens on what was typed; Escape leaves it as Cancel does. (The loopback network monitor
        // may read offline for a moment on a busy machine.)
        main->setNoInternet(false);
        KLViewController* editing = openEditingScene(main, 1);
        ASSERT_TRUE(editing);
        EXPECT_EQ(editing->txtL1()->toPlainText(), second);
        QPointer<QWidget> editingView(editing->view());
        QTest::keyClick(editing->txtL1(), Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return !editingView; }));
        EXPECT_EQ(pair()->text1(), second);

        main->setNoInternet(false);
        QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
        ASSERT_TRUE(translated(main, second));
        EXPECT_EQ(sentTexts().mid(before), (QStringList{first, second}));
        m_windows.clear();
    }
}

// While a request is out the texts stay in view, a second press sends nothing, and a failure alerts once.
TEST_F(MainRoadTest, ASlowServiceGetsOneRequestPerSourceAndAFailureOneAlert)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failure" : "reply");
        useEditionWithService(QStringLiteral("DM"));
        answer = [fails](const QString& text, const QString& target) {
            LoopbackHttpServer::Response response;
            response.delayMs = 4000;
            response.status = fails ? 500 : 200;
            response.body = fails ? QByteArray(R"({"error":{"code":500,"message":"Backend Error"}})")
                                  : QStringLiteral(R"({"data":{"translations":[{"translatedText":"%1:%2"}]}})")
                                        .arg(target, text)
                                        .toUtf8();
            return response;
        };
        const qsizetype before = service->requests().size();
        KLViewController* main = showMainScreen();
        setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hello"), QStringLiteral("Hola"));
        main->updateUIFromNode();
        main->txtL1()->selectAll();
        QTest::keyClicks(main->txtL1(), QStringLiteral("Hello there"));
        QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
        EXPECT_EQ(main->btnTranslate()->text(), localized("Translating"));
        EXPECT_FALSE(main->btnTranslate()->isEnabled());
        QObject sender;
        main->translate(&sender);

        // Once the source has shrunk away, the source and the translation shown before come back meanwhile.
        EXPECT_EVENTUALLY(!main->txtL1()->isHidden() && !main->txtL2()->isHidden(), 30000);
        EXPECT_EQ(main->txtL1()->toPlainText(), QStringLiteral("Hello there"));
        EXPECT_EQ(main->txtL2()->toPlainText(), QStringLiteral("Hola"));
        main->translate(&sender);
        QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);

        ASSERT_TRUE(waitFor([main] { return main->btnTranslate()->text() == localized("Translate"); }, 30000));
        QTest::qWait(300);
        EXPECT_EQ(sentTexts().mid(before), QStringList{QStringLiteral("Hello there")});
        const QStringList alerts = takeAlerts(main);
        EXPECT_EQ(alerts.size(), fails ? 1 : 0) << alerts.join(QLatin1Char(';')).toStdString();
        EXPECT_EQ(pair()->text2(), fails ? QStringLiteral("Hola") : QStringLiteral("es:Hello there"));
        EXPECT_EQ(main->btnTranslate()->isEnabled(), fails);
        m_windows.clear();
    }
}

// A newer text pressed while the answer for the older one is out goes once that answer is in.
TEST_F(MainRoadTest, ANewerTextPressedWhileWaitingGoesAfterTheAnswer)
{
    useEditionWithService(QStringLiteral("DM"));
    replyDelayMs = 600;
    KLViewController* main = showMainScreen();
    QTest::keyClicks(main->txtL1(), QStringLiteral("One"));
    QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
    ASSERT_TRUE(service->waitForRequests(1));
    main->txtL1()->selectAll();
    QTest::keyClicks(main->txtL1(), QStringLiteral("Two"));
    EXPECT_TRUE(main->btnTranslate()->isEnabled());
    QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
    ASSERT_TRUE(translated(main, QStringLiteral("Two")));
    EXPECT_EQ(sentTexts(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    EXPECT_EQ(pair()->text1(), QStringLiteral("Two"));
}

// A reply that lands while the editing scene is open survives Done, whether or not the source was edited;
// its expansion draws inside the main scene, under the editing scene.
TEST_F(MainRoadTest, AReplyLandingWhileEditingSurvivesDone)
{
    for (const bool editSource : {false, true}) {
        SCOPED_TRACE(editSource ? "source edited" : "nothing edited");
        useEditionWithService(QStringLiteral("DM"));
        replyDelayMs = 700;
        KLViewController* main = showMainScreen();
        const qsizetype before = service->requests().size();
        QTest::keyClicks(main->txtL1(), QStringLiteral("Hello"));
        QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
        main->setNoInternet(false);
        KLViewController* editing = openEditingScene(main, 1);
        ASSERT_TRUE(editing);
        EXPECT_EQ(editing->txtL2()->toPlainText(), QString());
        if (editSource) {
            editing->txtL1()->moveCursor(QTextCursor::End);
            QTest::keyClicks(editing->txtL1(), QStringLiteral(" world"));
        }
        ASSERT_TRUE(waitFor([] { return pair()->text2() == QStringLiteral("es:Hello"); }));

        // The expansion runs in the covered main scene: its drawing stays there.
        ASSERT_TRUE(waitFor([main] { return !main->view()->findChildren<QWidget*>("GenieOverlay").isEmpty(); }));
        QWidget* stack = ScreenStack::of(main->view());
        ASSERT_TRUE(stack);
        for (QWidget* overlay : stack->window()->findChildren<QWidget*>("GenieOverlay"))
            EXPECT_TRUE(main->view()->isAncestorOf(overlay));
        QWidget* top = stack->childAt(stack->rect().center());
        EXPECT_TRUE(top && (top == editing->view() || editing->view()->isAncestorOf(top)));

        QPointer<QWidget> editingView(editing->view());
        QTest::mouseClick(editing->btnDone(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !editingView; }));
        if (!editSource) {
            EXPECT_EQ(pair()->text1(), QStringLiteral("Hello"));
            EXPECT_EQ(pair()->text2(), QStringLiteral("es:Hello"));
            QTest::qWait(500);
            EXPECT_EQ(sentTexts().mid(before), QStringList{QStringLiteral("Hello")});
        } else {
            // The edited source is kept with the reply beside it until its own translation comes.
            EXPECT_EQ(pair()->text1(), QStringLiteral("Hello world"));
            EXPECT_EQ(pair()->text2(), QStringLiteral("es:Hello"));
            ASSERT_TRUE(translated(main, QStringLiteral("Hello world")));
            EXPECT_EQ(sentTexts().mid(before), (QStringList{QStringLiteral("Hello"), QStringLiteral("Hello world")}));
        }
        m_windows.clear();
    }
}

// Edition DM: Translate in the editing scene keeps the edit, closes the scene, and the main scene translates
// with its own look; the scene itself never animates nor shows its hidden side, which takes no room.
TEST_F(MainRoadTest, TheEditingScenesTranslateGoesThroughTheMainScene)
{
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* main = showMainScreen();
    QTest::keyClicks(main->txtL1(), QStringLiteral("Hello"));
    main->setNoInternet(false);
    KLViewController* editing = openEditingScene(main, 1);
    ASSERT_TRUE(editing);
    EXPECT_TRUE(editing->txtL2()->isHidden());
    QWidget* texts = editing->txtL1()->parentWidget();
    EXPECT_GE(editing->txtL1()->height(), texts->contentsRect().height() - 20);

    editing->txtL1()->selectAll();
    QTest::keyClicks(editing->txtL1(), QStringLiteral("Good night"));
    QPointer<QWidget> editingView(editing->view());
    QAbstractButton* translate = editing->btnTranslateInAccessory();
    ASSERT_TRUE(translate);
    QTest::mouseClick(translate, Qt::LeftButton);
    if (editingView) {
        EXPECT_TRUE(editing->view()->findChildren<QWidget*>("GenieOverlay").isEmpty());
        EXPECT_FALSE(editing->movableTextView());
        EXPECT_TRUE(editing->txtL2()->isHidden());
    }
    ASSERT_TRUE(waitFor([&] { return !editingView; }));
    ASSERT_TRUE(translated(main, QStringLiteral("Good night")));
    EXPECT_EQ(sentTexts(), QStringList{QStringLiteral("Good night")});
}

// Without a key nothing is sent, and the alert says where a key goes.
TEST_F(MainRoadTest, WithoutAKeyNothingIsSentAndTheAlertSaysWhereTheKeyGoes)
{
    const QByteArray environmentKey = qgetenv("DRAGOMAN_GOOGLETRANSLATEAPIKEY");
    qunsetenv("DRAGOMAN_GOOGLETRANSLATEAPIKEY");
    useEditionWithService(QStringLiteral("DM"));
    UserDefaults::standard().removeObjectForKey(QStringLiteral("GoogleTranslateAPIKey"));
    KLViewController* main = showMainScreen();
    QTest::keyClicks(main->txtL1(), QStringLiteral("Hello"));
    QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
    QTest::qWait(300);
    EXPECT_TRUE(service->requests().isEmpty());
    EXPECT_EQ(main->btnTranslate()->text(), localized("Translate"));
    EXPECT_FALSE(main->txtL1()->isHidden());
    const QStringList alerts = takeAlerts(main);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("GoogleTranslateAPIKey")));
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("DRAGOMAN_GOOGLETRANSLATEAPIKEY")));
    EXPECT_TRUE(alerts.front().contains(UserDefaults::standard().filePath()));
    if (!environmentKey.isEmpty())
        qputenv("DRAGOMAN_GOOGLETRANSLATEAPIKEY", environmentKey);
}

}

namespace {

// The columns where a view draws dark (text) pixels: first and last, or (-1, -1) when none.
std::pair<int, int> inkColumns(QWidget* view)
{
    const QImage image = view->grab().toImage();
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 110) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// An Arabic side is drawn at the right edge of its view, the other side at the left, and a swap exchanges them.
TEST_F(MainRoadTest, ARightToLeftSideStandsAtTheRightEdge)
{
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* main = showMainScreen();
    setPair(QStringLiteral("en_US"), QStringLiteral("ar_SA"), QStringLiteral("Hello"), QStringLiteral("مرحبا بالعالم"));
    main->updateUI();
    QTest::qWait(50);
    for (QTextEdit* view : {main->txtL1(), main->txtL2()}) {
        const bool arabic = view == main->txtL2();
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        const auto [first, last] = inkColumns(view->viewport());
        const int width = view->viewport()->width();
        ASSERT_GE(first, 0);
        if (arabic) {
            EXPECT_GT(first, width / 2);
            EXPECT_GT(last, width - 24);
        } else {
            EXPECT_LT(first, 24);
            EXPECT_LT(last, width / 2);
        }
    }
}

}
