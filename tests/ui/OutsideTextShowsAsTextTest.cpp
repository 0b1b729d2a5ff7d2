// Texts from outside the program that hold markup (a service's message, the string table, the settings schema, the
// history, what the user typed) show on the screen as their characters: the tags are drawn, no link is made and the
// image the markup names is never drawn.
#include "DrawnText.h"
#include "TranslatingFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/PropertyList.h"
#include "platform/outside/RatingPrompt.h"
#include "platform/ui/ChatTableView.h"
#include "platform/ui/NoticeBar.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScreenStack.h"
#include "platform/ui/SettingsScreen.h"
#include "services/KLTranslator.h"
#include "ui/KLLanguageTableViewController.h"
#include "ui/LanguageTableModel.h"
#include "ui/ScreenClasses.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

namespace {

// The image the markup names: of a size no control of the app has, so an image of that size drawn is this one.
constexpr QSize kProbeSize(7, 13);

// The string-table texts the places below show; each becomes the markup.
const char* const kShownKeys[] = {
    "Error",  "NoInternetDetail", "Connecting",     "Listening",      "Speak",   "Share",        "Parameters",
    "Speech", "Translation",      "SourceLanguage", "TargetLanguage", "English", "English (US)",
};

QString withoutBlanks(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }

class OutsideTextTest : public TranslatingTest {
protected:
    void SetUp() override
    {
        TranslatingTest::SetUp();
        SettingsScreen::registerClass();
        QImage probe(kProbeSize, QImage::Format_ARGB32);
        probe.fill(Qt::red);
        ASSERT_TRUE(probe.save(tempPath(QStringLiteral("probe.png"))));
        markup = QStringLiteral("<h1>Key expired</h1><a href='https://example.invalid/'>renew</a> <img src='%1'>")
                     .arg(QUrl::fromLocalFile(tempPath(QStringLiteral("probe.png"))).toString());
        m_displayName = QApplication::applicationDisplayName();
    }
    void TearDown() override
    {
        QApplication::setApplicationDisplayName(m_displayName);
        TranslatingTest::TearDown();
    }

    // The edition, its string table and its settings schema holding the markup wherever the places show them.
    void useEditionHoldingMarkup(const char* edition)
    {
        const QString tablePath = QStringLiteral("en.lproj/Dragoman.strings");
        QVariantMap table =
            PropertyList::readFile(TestEnvironment::sourceResources() + QLatin1Char('/') + tablePath).value->toMap();
        for (const char* key : kShownKeys)
            table.insert(QString::fromLatin1(key), markup);
        const auto entry = [this](const char* kind, const char* key) {
            return QJsonObject{{"kind", kind}, {"key", key}, {"title", markup}};
        };
        const QJsonArray sections{
            QJsonObject{{"key", "Markup"},
                        {"title", markup},
                        {"entries", QJsonArray{entry("text", "markupText"), entry("switch", "soundEffects")}}},
            // The section whose header the conversation screen makes itself.
            QJsonObject{
                {"key", "SpreadTheWord"}, {"title", markup}, {"entries", QJsonArray{entry("button", "RateApp")}}},
        };
        useEditionWithService(
            QString::fromLatin1(edition),
            {{tablePath, PropertyList::toXml(table)},
             {QStringLiteral("SettingsSchema.json"), QJsonDocument(QJsonObject{{"sections", sections}}).toJson()}});
    }

    // The service answers every text with the markup, escaped as the service escapes its HTML.
    void answerWithMarkup()
    {
        answer = [this](const QString&, const QString&) {
            const QJsonObject translation{{"translatedText", markup.toHtmlEscaped()}};
            LoopbackHttpServer::Response response;
            response.body = QJsonDocument(QJsonObject{{"data", QJsonObject{{"translations", QJsonArray{translation}}}}})
                                .toJson(QJsonDocument::Compact);
            return response;
        };
    }

    // The markup is drawn `times` times as characters, tags included, and the image it names never.
    testing::AssertionResult showsAsCharacters(const DrawnText& drawn, int times) const
    {
        if (drawn.images.contains(kProbeSize))
            return testing::AssertionFailure() << "the image the markup names was drawn";
        const qsizetype shown = withoutBlanks(drawn.text).count(withoutBlanks(markup));
        if (shown != times)
            return testing::AssertionFailure() << "the markup shows " << shown << " times as characters, not " << times
                                               << "; drawn: \"" << drawn.text.toStdString() << '"';
        return testing::AssertionSuccess();
    }

    static QMessageBox* shownAlert(const QWidget* parent)
    {
        QMessageBox* shown = nullptr;
        waitFor([&] {
            for (QMessageBox* box : parent->findChildren<QMessageBox*>())
                if (box->isVisible())
                    shown = box;
            return shown != nullptr;
        });
        return shown;
    }

    void translateTyped(KLViewController* screen, const QString& text)
    {
        setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), text);
        screen->txtL1()->setPlainText(text);
        KLTranslator::sharedInstance()->setCanPerformTranslation(true);
        QObject sender;
        screen->translate(&sender);
    }

    QString markup;

private:
    QString m_displayName;
};

TEST_F(OutsideTextTest, MarkupFromOutsideShowsAsCharactersWhereverItIsShown)
{
    struct Place {
        const char* name;
        const char* edition;
        int times; // how often the place shows the markup
        std::function<DrawnText(KLViewController* screen)> show;
    };
    const auto settingsShown = [](KLViewController* screen) {
        screen->btnSettings()->click();
        QApplication::processEvents();
        auto* settings = qobject_cast<SettingsScreen*>(screen->appSettingsViewController());
        if (!settings)
            return DrawnText();
        // Every row, also those scrolled out of sight.
        return DrawnText::of(settings->view()->findChild<QWidget*>(QStringLiteral("settingsTitle"))) +=
               DrawnText::of(settings->view()->findChild<QWidget*>(QStringLiteral("settingsRows")));
    };
    const Place places[] = {
        {"a failed translation's alert: the service's message under the title", "DM", 2,
         [this](KLViewController* screen) {
             answer = [this](const QString&, const QString&) {
                 const QJsonObject error{{"code", 400}, {"message", markup}, {"status", "INVALID_ARGUMENT"}};
                 LoopbackHttpServer::Response response;
                 response.status = 400;
                 response.body = QJsonDocument(QJsonObject{{"error", error}}).toJson(QJsonDocument::Compact);
                 return response;
             };
             translateTyped(screen, QStringLiteral("Hello"));
             return DrawnText::of(shownAlert(screen->view()));
         }},
        {"an alert's title and message from the string table", "DM", 2,
         [this](KLViewController* screen) {
             screen->setNoInternet(true);
             translateTyped(screen, QStringLiteral("Hello"));
             return DrawnText::of(shownAlert(screen->view()));
         }},
        {"the notice bar", "DM", 1,
         [](KLViewController* screen) {
             screen->showNotificationWithMessage(QStringLiteral("Connecting"));
             return DrawnText::of(NoticeBar::shared().barWidget());
         }},
        {"the editing scene's notice label", "JW", 1,
         [this](KLViewController*) {
             auto* second = qobject_cast<KLViewController*>(
                 mainStoryboard()->instantiateViewControllerWithIdentifier(QStringLiteral("Second")));
             m_windows.emplace_back(second->view());
             second->loadViewIfNeeded();
             second->showNotificationWithMessage(QStringLiteral("Listening"));
             return DrawnText::of(second->lblNotificationInAccessory());
         }},
        {"a caption under a button", "DM", 1,
         [](KLViewController* screen) { return DrawnText::of(screen->lblSpeak()); }},
        {"the share bubble's title", "HN", 1,
         [](KLViewController* screen) {
             screen->showTextActions(screen->btnShowTextActions());
             for (QWidget* top : QApplication::topLevelWidgets())
                 if (auto* popover = qobject_cast<Popover*>(top); popover && popover->isVisible())
                     return DrawnText::of(popover);
             return DrawnText();
         }},
        {"the picker's title and a language's row", "DM", 2,
         [](KLViewController* screen) {
             // Wide enough for the whole name in its row.
             screen->view()->window()->resize(1800, 780);
             screen->segueToLanguageTableView(screen->btnL1Flag());
             QApplication::processEvents();
             auto* stack = ScreenStack::of(screen->view());
             auto* picker = qobject_cast<KLLanguageTableViewController*>(stack ? stack->topViewController() : nullptr);
             if (!picker)
                 return DrawnText();
             QListView* list = picker->tableView();
             const QModelIndexList rows =
                 list->model()->match(list->model()->index(0, 0), LanguageTableModel::LanguageCodeRole,
                                      QStringLiteral("en_US"), 1, Qt::MatchExactly);
             if (rows.isEmpty())
                 return DrawnText();
             list->scrollTo(rows.front());
             return DrawnText::of(picker->lblTitle()) +=
                    DrawnText::of(list->viewport(), list->visualRect(rows.front()));
         }},
        {"the typed text and its translation", "DM", 2,
         [this](KLViewController* screen) {
             answerWithMarkup();
             setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"));
             screen->txtL1()->setFocus();
             QTest::keyClicks(screen->txtL1(), markup);
             QObject sender;
             screen->translate(&sender);
             waitFor([this, screen] {
                 return pair()->text2() == markup && screen->txtL2()->isVisible() && screen->txtL1()->isVisible();
             });
             return DrawnText::of(screen->txtL1()) += DrawnText::of(screen->txtL2());
         }},
        {"the conversation's bubbles from the history", "GZ", 2,
         [this](KLViewController* screen) {
             answerWithMarkup();
             setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), markup);
             KLTranslator::sharedInstance()->setCanPerformTranslation(true);
             screen->translate(nullptr);
             ChatTableView* table = screen->tblMessages();
             waitFor([this, table] {
                 return pair()->text2() == markup && table->model() && table->model()->rowCount() >= 2;
             });
             QApplication::processEvents();
             const int rows = table->model()->rowCount();
             QRegion bubbles;
             for (int row = rows - 2; row < rows; ++row)
                 bubbles += table->visualRect(table->model()->index(row, 0));
             return DrawnText::of(table->viewport(), bubbles);
         }},
        // The title bar, a field's title, a switch, the header the conversation screen makes and a button row.
        {"the settings screen", "DM", 5, settingsShown},
        // As above, and a section header of the settings screen's own.
        {"the settings screen with its own headers", "HN", 6, settingsShown},
        {"the rating prompt, with the app's name", "DM", 1,
         [this](KLViewController* screen) {
             QApplication::setApplicationDisplayName(markup);
             RatingPrompt& prompt = RatingPrompt::shared();
             prompt.setAppStoreID(QStringLiteral("123456"));
             prompt.setDebug(true);
             prompt.setWindow(screen->view()->window());
             prompt.userDidSignificantEvent(true);
             return DrawnText::of(shownAlert(screen->view()->window()));
         }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        useEditionHoldingMarkup(place.edition);
        KLViewController* screen = showMainScreen();
        ASSERT_TRUE(screen);
        EXPECT_TRUE(showsAsCharacters(place.show(screen), place.times));
        takeAlerts(screen);
        m_windows.clear();
        QApplication::processEvents();
    }
}

} // namespace
