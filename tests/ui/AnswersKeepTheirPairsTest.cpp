// Every translation belongs to the pair it was asked for: whatever the user does while it is on its way (Done,
// the next dictation, another language), the conversation that is shown, stored and shown again at the next start
// is the one the same course leaves when every answer comes at once.
#include "ListeningFixture.h"

#include "model/KLLanguage.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Eventually.h"
#include "platform/ObjectStore.h"
#include "platform/SpeechFixtures.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ScreenStack.h"
#include "services/KLTranslator.h"
#include "ui/KLLanguageTableViewController.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QMap>
#include <QTest>

namespace {

constexpr int kScreenWaitMs = 30000;

// A click where a user clicks: through the window, to whatever is drawn there at that moment.
void clickOn(QWidget* widget)
{
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}

QString describe(const KLNode* pair)
{
    return QStringLiteral("%1 | %2 | %3 → %4")
        .arg(pair->text1().value_or(QStringLiteral("<absent>")), pair->text2().value_or(QStringLiteral("<absent>")),
             pair->codeL1(), pair->codeL2());
}

// One thing the user does, and how long the service takes to answer the text of a dictation in the late course.
struct Step {
    enum Kind { Dictate, Done, ChooseTarget } kind;
    QString value; // the dictated text, or the code of the target language chosen
    int lateAnswerMs = 0;
};

class AnswersKeepTheirPairsTest : public ListeningTest {
protected:
    void SetUp() override
    {
        ListeningTest::SetUp();
        recognition->setHandler([this](const LoopbackHttpServer::Request&) {
            return SpeechFixtures::transcriptReply(transcripts.value(heard++));
        });
        answer = [this](const QString& text, const QString& target) {
            LoopbackHttpServer::Response response;
            response.body =
                QStringLiteral(R"({"data":{"translations":[{"translatedText":"%1:%2"}]}})").arg(target, text).toUtf8();
            response.delayMs = answerDelays.value(text);
            return response;
        };
    }

    // A start on an empty store: the file an earlier course left goes with the singletons that held it open.
    void startAfresh(const QString& edition)
    {
        m_windows.clear();
        useEditionWithSpeech(edition, 8.0);
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(ObjectStore::defaultPath() + QLatin1String(suffix));
        // The languages chosen in an earlier course are saved; each course starts from the same two.
        UserDefaults::standard().setObject(QStringLiteral("UserLinguisticPreferences"),
                                           QVariantMap{{QStringLiteral("L1"), QStringLiteral("en_US")},
                                                       {QStringLiteral("L2"), QStringLiteral("es_ES")}});
        transcripts.clear();
        answerDelays.clear();
        heard = 0;
    }

    // What the next start shows: the history as a node manager made anew lists it.
    QStringList historyAfterRestart()
    {
        m_windows.clear();
        QApplication::processEvents();
        KLNodeManager::resetForTesting();
        QStringList rows;
        for (const KLNode* pair : KLNodeManager::sharedInstance()->nodes())
            rows << describe(pair);
        return rows;
    }

    static QStringList shownBubbles(const KLViewController* main)
    {
        QStringList bubbles;
        const QAbstractItemModel* model = main->tblMessages() ? main->tblMessages()->model() : nullptr;
        for (int row = 0; model && row < model->rowCount(); ++row)
            bubbles << model->index(row, 0).data().toString();
        return bubbles;
    }

    // Runs the GZ course through the window; `late`: each answer takes its step's time and the course goes on
    // without waiting for it. Gives the bubbles shown at the end and the history after a restart.
    std::pair<QStringList, QStringList> runConversation(const std::vector<Step>& course, bool late)
    {
        startAfresh(QStringLiteral("GZ"));
        ListeningScreen* main = showListeningScreen();
        if (!main) {
            ADD_FAILURE() << "no main scene";
            return {};
        }
        int dictations = 0;
        for (const Step& step : course) {
            switch (step.kind) {
            case Step::Dictate: {
                transcripts << step.value;
                answerDelays.insert(step.value, late ? step.lateAnswerMs : 0);
                const int sentBefore = int(service->requests().size());
                clickOn(main->btnListen());
                ++dictations;
                EXPECT_EVENTUALLY(heard == dictations, kScreenWaitMs) << "the click started a dictation";
                EXPECT_TRUE(service->waitForRequests(sentBefore + 1, kScreenWaitMs)) << "translated at once";
                auto* second = qobject_cast<KLViewController*>(main->presentedViewController());
                EXPECT_TRUE(second);
                if (!second)
                    return {};
                EXPECT_EVENTUALLY(second->isVisible(), kScreenWaitMs);
                if (!late)
                    EXPECT_EVENTUALLY(!main->translator()->isTranslating(), kScreenWaitMs);
                break;
            }
            case Step::Done: {
                auto* second = qobject_cast<KLViewController*>(main->presentedViewController());
                EXPECT_TRUE(second);
                if (!second)
                    return {};
                QPointer<QWidget> secondView(second->view());
                clickOn(second->btnDone());
                EXPECT_EVENTUALLY(!secondView, kScreenWaitMs) << "Done closed the editing scene";
                break;
            }
            case Step::ChooseTarget: {
                clickOn(main->btnL2Name());
                KLLanguageTableViewController* picker = nullptr;
                EXPECT_EVENTUALLY((picker = qobject_cast<KLLanguageTableViewController*>(
                                       ScreenStack::of(main->view())->topViewController())),
                                  kScreenWaitMs);
                if (!picker)
                    return {};
                int row = -1;
                for (int r = 0; r < picker->numberOfRowsInSection(0); ++r)
                    if (picker->languageAt(0, r)->code() == step.value)
                        row = r;
                EXPECT_GE(row, 0) << step.value.toStdString();
                picker->didSelectRow(0, row);
                EXPECT_EVENTUALLY(ScreenStack::of(main->view())->topViewController() == main, kScreenWaitMs);
                break;
            }
            }
        }
        EXPECT_EVENTUALLY(!main->translator()->isTranslating(), kScreenWaitMs) << "every answer came";
        // The table counts its rows again on a later turn: two bubbles for each dictation.
        EXPECT_EVENTUALLY(shownBubbles(main).size() == 2 * dictations, kScreenWaitMs);
        const QStringList shown = shownBubbles(main);
        return {shown, historyAfterRestart()};
    }

    QStringList transcripts;
    int heard = 0;
    QMap<QString, int> answerDelays;
};

// GZ: Done, a new target language and the next dictations, each before, while or after an answer is out, answers
// coming late and out of order. Each course leaves what it leaves with prompt answers: every dictated pair once,
// with its own translation in the languages it was asked in, on the screen and after a restart.
TEST_F(AnswersKeepTheirPairsTest, AConversationKeepsEachAnswerWithItsPairWhenever)
{
    using K = Step::Kind;
    struct Course {
        const char* name;
        std::vector<Step> steps;
        QStringList expected; // the history after a restart, oldest first
    };
    const Course courses[] = {
        {"Done while the answer is out",
         {{K::Dictate, QStringLiteral("Hello"), 2500}, {K::Done}},
         {QStringLiteral("Hello | es:Hello | en_US → es_ES")}},
        {"Done, then another target language while the answer is out, then the next dictation",
         {{K::Dictate, QStringLiteral("Hello"), 2500},
          {K::Done},
          {K::ChooseTarget, QStringLiteral("fr_FR")},
          {K::Dictate, QStringLiteral("Good morning"), 0},
          {K::Done}},
         {QStringLiteral("Hello | es:Hello | en_US → es_ES"),
          QStringLiteral("Good morning | fr:Good morning | en_US → fr_FR")}},
        {"three dictations while the first answer is out, answered last to first",
         {{K::Dictate, QStringLiteral("Hello"), 2800},
          {K::Done},
          {K::Dictate, QStringLiteral("It's a nice day"), 1500},
          {K::Done},
          {K::Dictate, QStringLiteral("Good morning"), 0},
          {K::Done}},
         {QStringLiteral("Hello | es:Hello | en_US → es_ES"),
          QStringLiteral("It's a nice day | es:It's a nice day | en_US → es_ES"),
          QStringLiteral("Good morning | es:Good morning | en_US → es_ES")}},
    };
    for (const Course& course : courses) {
        SCOPED_TRACE(course.name);
        int sentBefore = int(service->requests().size());
        const auto [promptShown, promptHistory] = runConversation(course.steps, false);
        EXPECT_EQ(promptHistory, course.expected);
        EXPECT_EQ(int(service->requests().size()) - sentBefore, int(course.expected.size())) << "each text once";
        sentBefore = int(service->requests().size());
        const auto [lateShown, lateHistory] = runConversation(course.steps, true);
        EXPECT_EQ(lateShown, promptShown);
        EXPECT_EQ(lateHistory, promptHistory);
        EXPECT_EQ(int(service->requests().size()) - sentBefore, int(course.expected.size())) << "each text once";
    }
}

}

namespace {

// What one course in an editing scene leaves: the main scene's two texts, the current pair, the history after a
// restart.
struct EditingOutcome {
    QString shownSource, shownTranslation, pair;
    QStringList history;
    bool operator==(const EditingOutcome&) const = default;
};

void PrintTo(const EditingOutcome& outcome, std::ostream* out)
{
    *out << "shown \"" << outcome.shownSource.toStdString() << "\" / \"" << outcome.shownTranslation.toStdString()
         << "\", pair " << outcome.pair.toStdString() << ", history {" << outcome.history.join("; ").toStdString()
         << "}";
}

class EditingSceneAnswersTest : public AnswersKeepTheirPairsTest {
protected:
    // Types a text into the editing scene, translates it there and closes the scene with Done: at once when
    // `doneBeforeAnswer` (the service answers 2.5 s later), else once the answer is in.
    EditingOutcome translateInEditingSceneThenDone(const QString& edition, bool doneBeforeAnswer)
    {
        startAfresh(edition);
        KLViewController* main = showMainScreen();
        if (!main) {
            ADD_FAILURE() << "no main scene";
            return {};
        }
        KLViewController* second = openEditingScene(main, 1);
        if (!second || !second->btnTranslateInAccessory() || !second->btnDone()) {
            ADD_FAILURE() << "no editing scene with Translate and Done";
            return {};
        }
        answerDelays.insert(QStringLiteral("Hello"), doneBeforeAnswer ? 2500 : 0);
        second->txtL1()->setFocus();
        second->txtL1()->selectAll();
        QTest::keyClicks(second->txtL1(), QStringLiteral("Hello"));
        const int sentBefore = int(service->requests().size());
        clickOn(second->btnTranslateInAccessory());
        EXPECT_TRUE(service->waitForRequests(sentBefore + 1, kScreenWaitMs)) << "Translate sent the text";
        if (!doneBeforeAnswer)
            EXPECT_EVENTUALLY(!main->translator()->isTranslating(), kScreenWaitMs);
        QPointer<QWidget> secondView(second->view());
        clickOn(second->btnDone());
        EXPECT_EVENTUALLY(!secondView, kScreenWaitMs) << "Done closed the editing scene";
        EXPECT_EVENTUALLY(!main->translator()->isTranslating(), kScreenWaitMs) << "the answer came";
        // The main scene shows the current pair once it is back and the answer is in.
        const KLNode* current = KLNodeManager::sharedInstance()->node();
        EXPECT_EVENTUALLY(main->txtL1()->toPlainText() == current->text1().value_or(QString())
                              && main->txtL2()->toPlainText() == current->text2().value_or(QString()),
                          kScreenWaitMs);
        EditingOutcome outcome;
        outcome.shownSource = main->txtL1()->toPlainText();
        outcome.shownTranslation = main->txtL2()->toPlainText();
        outcome.pair = describe(KLNodeManager::sharedInstance()->node());
        outcome.history = historyAfterRestart();
        return outcome;
    }
};

// Translate in an editing scene, then Done before the answer comes: the answer still reaches its pair, which the
// main scene shows and the history keeps, as when Done came after it.
TEST_F(EditingSceneAnswersTest, DoneBeforeTheAnswerLeavesWhatDoneAfterItLeaves)
{
    const QString translated = QStringLiteral("Hello | es:Hello | en_US → es_ES");
    const QString fresh = QStringLiteral(" |  | en_US → es_ES");
    const std::pair<const char*, EditingOutcome> cases[] = {
        // The pair stays on the main scene and in the history.
        {"QX", {QStringLiteral("Hello"), QStringLiteral("es:Hello"), translated, {translated}}},
        {"WF", {QStringLiteral("Hello"), QStringLiteral("es:Hello"), translated, {translated}}},
        // Done starts a fresh pair; the translated one is in the history.
        {"JW", {QString(), QString(), fresh, {translated}}},
        // The pair stays on the main scene; these editions keep no history before a replacing update.
        {"YD", {QStringLiteral("Hello"), QStringLiteral("es:Hello"), translated, {}}},
        {"PY", {QStringLiteral("Hello"), QStringLiteral("es:Hello"), translated, {}}},
    };
    for (const auto& [edition, expected] : cases) {
        SCOPED_TRACE(edition);
        EXPECT_EQ(translateInEditingSceneThenDone(QString::fromLatin1(edition), false), expected);
        EXPECT_EQ(translateInEditingSceneThenDone(QString::fromLatin1(edition), true), expected);
    }
}

}

namespace {

// GZ's main scene: text typed into the source is what Translate sends, untrimmed as GZ sends dictated text, into the
// pair under way; once that pair is translated, the next typed text is a new pair of the conversation.
TEST_F(AnswersKeepTheirPairsTest, TextTypedIntoAConversationIsTranslatedAsANewPairOnceTheLastIsDone)
{
    startAfresh(QStringLiteral("GZ"));
    KLViewController* main = showMainScreen();
    ASSERT_TRUE(main);
    for (const QString& typed : {QStringLiteral(" Good morning "), QStringLiteral("How are you?")}) {
        SCOPED_TRACE(typed.toStdString());
        main->txtL1()->setFocus();
        main->txtL1()->selectAll();
        QTest::keyClicks(main->txtL1(), typed);
        const int sentBefore = int(service->requests().size());
        clickOn(main->btnTranslate());
        ASSERT_TRUE(service->waitForRequests(sentBefore + 1, kScreenWaitMs)) << "Translate sent the typed text";
        EXPECT_EQ(sentTexts().value(sentBefore), typed);
        ASSERT_EVENTUALLY(!main->translator()->isTranslating(), kScreenWaitMs);
        EXPECT_TRUE(takeAlerts(main).isEmpty());
    }
    EXPECT_EVENTUALLY(shownBubbles(main).size() == 4, kScreenWaitMs);
    // The service's answer comes back without the blanks at its end, as every answer does.
    EXPECT_EQ(shownBubbles(main), (QStringList{QStringLiteral(" Good morning "), QStringLiteral("es: Good morning"),
                                               QStringLiteral("How are you?"), QStringLiteral("es:How are you?")}));
    EXPECT_EQ(historyAfterRestart(), (QStringList{QStringLiteral(" Good morning  | es: Good morning | en_US → es_ES"),
                                                  QStringLiteral("How are you? | es:How are you? | en_US → es_ES")}));
}

}
