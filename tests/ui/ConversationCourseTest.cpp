#include "ListeningFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Eventually.h"
#include "platform/SpeechFixtures.h"
#include "services/KLTranslator.h"

#include <QMap>
#include <QTest>
#include <QUrlQuery>

namespace {

// A click where a user clicks: through the window, to whatever is drawn there at that moment.
void clickAt(QWidget* window, const QPoint& point)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point);
}

QPoint centreIn(const QWidget* window, const QWidget* widget) { return widget->mapTo(window, widget->rect().center()); }

int results(const ListeningScreen* screen)
{
    return int(std::count_if(screen->trace.begin(), screen->trace.end(),
                             [](const QString& line) { return line.startsWith(QLatin1String("result")); }));
}

// The target language of each text that reached the translation service.
QMap<QString, QString> targetsOfSentTexts(const LoopbackHttpServer& service)
{
    QMap<QString, QString> targets;
    for (const LoopbackHttpServer::Request& request : service.requests()) {
        QByteArray form = request.body;
        form.replace('+', ' ');
        const QUrlQuery query(QString::fromUtf8(form));
        targets.insert(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                       query.queryItemValue(QStringLiteral("target"), QUrl::FullyDecoded));
    }
    return targets;
}

// GZ, a conversation as a user holds it: listen; the result opens the editing scene and is translated at once; Done,
// and listen again at once, while the editing scene still slides away over the listen button. Thirty times, with the
// translation service answering at once or only once the next dictation has begun. Every click starts its
// dictation, every result reaches the main scene and is translated (a lost one never is: 30 s tells), and each pair keeps its own
// translation.
TEST_F(ListeningTest, GZTranslatesEveryDictationOfAConversation)
{
    constexpr int kDictations = 30;
    useEditionWithSpeech(QStringLiteral("GZ"), 8.0);
    int heard = 0;
    recognition->setHandler([&heard](const LoopbackHttpServer::Request&) {
        return SpeechFixtures::transcriptReply(QStringLiteral("take %1").arg(++heard));
    });
    const int answerDelaysMs[] = {0, 40, 400, 1500};
    ListeningScreen* main = showListeningScreen();
    ASSERT_TRUE(main);
    QWidget* window = main->view()->window();
    const QPoint listenAt = centreIn(window, main->btnListen());

    clickAt(window, listenAt);
    for (int i = 1; i <= kDictations; ++i) {
        SCOPED_TRACE("dictation " + std::to_string(i));
        const QString take = QStringLiteral("take %1").arg(i);
        ASSERT_EVENTUALLY(recognition->requests().size() == i, 15000) << "the click started a dictation";
        ASSERT_EVENTUALLY(results(main) == i, 15000) << "its result reached the main scene";
        ASSERT_TRUE(service->waitForRequests(i, 30000)) << "translated at once";
        EXPECT_EQ(sentTexts().value(i - 1), take);
        auto* second = qobject_cast<KLViewController*>(main->presentedViewController());
        ASSERT_TRUE(second);
        ASSERT_EVENTUALLY(second->isVisible(), 30000);
        EXPECT_EQ(second->txtL1()->toPlainText(), take);
        if (i == kDictations)
            break;
        replyDelayMs = answerDelaysMs[i % std::size(answerDelaysMs)];
        clickAt(window, centreIn(window, second->btnDone()));
        clickAt(window, listenAt);
    }

    ASSERT_EVENTUALLY(!KLTranslator::sharedInstance()->isTranslating(), 10000);
    const QMap<QString, QString> targets = targetsOfSentTexts(*service);
    QMap<QString, QStringList> translations; // the pairs of the history by their text
    for (const KLNode* pair : KLNodeManager::sharedInstance()->nodes())
        translations[pair->text1().value_or(QString())] << pair->text2().value_or(QString());
    for (int i = 1; i <= kDictations; ++i) {
        const QString take = QStringLiteral("take %1").arg(i);
        EXPECT_EQ(translations.value(take), QStringList{targets.value(take) + QLatin1Char(':') + take})
            << take.toStdString();
    }
    EXPECT_EQ(service->requests().size(), kDictations) << "each text asked for once";
    EXPECT_TRUE(takeAlerts(main).isEmpty());
}

}
