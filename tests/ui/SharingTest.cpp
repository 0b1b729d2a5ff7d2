/*
 * Drives the conversation screen's sharing operations through the fixture and checks what reaches
 * the desktop. The tests cover the exact encoded link for each channel and what happens when no
 * program takes a scheme. They check that mail bodies stay plain text and how the app's sharing
 * text is built per edition and flag. They also check the actions scene's answers, the sharing
 * counter that leads to the rating scene, and the settings' button rows. Each test calls the
 * screen's methods directly, then reads the caught links, the alert text, the presented scene and
 * the stored user defaults.
 */
#include "SharingFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/Eventually.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/Popover.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <functional>

namespace {
// The operation picks the share method; the text is UTF-8; the link is the exact encoded form
// expected.
struct LinkCase {
    const char* operation;
    const char* text;
    const char* link;
};
}

// The link each sharing control hands to the desktop, for texts with blanks, markup characters and non-ASCII.
TEST_F(SharingTest, EachSharingControlHandsTheDesktopItsExactLink)
{
    // These share hosts point at loopback addresses so the expected links have fixed hosts; links
    // are only caught, never fetched.
    UserDefaults::standard().setObject("FacebookShareHost", "127.0.0.1:9");
    UserDefaults::standard().setObject("TwitterShareHost", "127.0.0.1:8");
    // Blanks and `&` become %20 and %26. Every listed reserved character is percent-encoded except
    // `~`, which stays as it is. An empty text still gives the query key with an empty value.
    const LinkCase cases[] = {
        {"email", "a b&c", "mailto:?subject=&body=a%20b%26c"},
        {"sms", "a b&c", "sms:?body=a%20b%26c"},
        {"whatsapp", "a b&c", "whatsapp://send?text=a%20b%26c"},
        {"whatsapp", "\xC3\xBC", "whatsapp://send?text=%C3%BC"},
        {"whatsapp", "", "whatsapp://send?text="},
        {"whatsapp", "!*'();:@&=+$,/?%#[]~",
         "whatsapp://send?text=%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D~"},
        {"facebook", "Hi <you>", "https://127.0.0.1:9/sharer/sharer.php?quote=Hi%20%3Cyou%3E"},
        {"twitter", "1+1=2", "https://127.0.0.1:8/intent/tweet?text=1%2B1%3D2"},
    };
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.text);
        // Cleared for each case so the comparison sees only this sharing's link.
        caught.links.clear();
        screen->txtL2()->setPlainText(QString::fromUtf8(c.text));
        screen->setActiveTextView(screen->txtL2());
        const QString op = QString::fromLatin1(c.operation);
        // Any operation not named above, here only "twitter", falls to the last branch.
        if (op == "email")
            screen->shareOnEmail(nullptr);
        else if (op == "sms")
            screen->shareOnSMS(nullptr);
        else if (op == "whatsapp")
            screen->shareOnWhatsApp(nullptr);
        else if (op == "facebook")
            screen->shareOnFacebook(nullptr);
        else
            screen->shareOnTwitter(nullptr);
        EXPECT_EQ(caughtLinks(), QStringList{QString::fromLatin1(c.link)});
        EXPECT_EQ(alertText(), QString());
    }
}

// Where no program takes a scheme, messages and WhatsApp tell the user; mail shows nothing, as without a mail
// account; none counts as a sharing.
TEST_F(SharingTest, ALinkNoProgramTakesIsNotHandedOffAndTheUserIsTold)
{
    // A pointer to member lets one loop drive three channels. An empty alert means none is
    // expected.
    const struct {
        const char* channel;
        void (KLViewController::*share)(QObject*);
        const char* alert;
    } cases[] = {
        {"mail", &KLViewController::shareOnEmail, ""},
        {"message", &KLViewController::shareOnSMS, "Error: No program for text messages is installed."},
        {"WhatsApp", &KLViewController::shareOnWhatsApp, "Error: WhatsApp is not installed."},
    };
    // The URL handlers stay installed, so an empty `caught` shows the screen itself declined to
    // hand the link over once xdg-mime named no program.
    handleSchemes({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        RecordingScreen* screen = showMain();
        ASSERT_NE(screen, nullptr);
        screen->txtL2()->setPlainText("Salut");
        screen->setActiveTextView(screen->txtL2());
        (screen->*c.share)(nullptr);
        EXPECT_TRUE(caught.links.isEmpty());
        EXPECT_EQ(alertText(), QString::fromLatin1(c.alert));
        // An absent key shows no sharing was counted, not even a zero.
        EXPECT_FALSE(UserDefaults::standard().hasKey("NumberOfSharings"));
        // Alerts and windows are closed between cases so alertText reads only the current case.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget))
                widget->close();
        m_windows.clear();
        QApplication::processEvents();
    }
}

// Every mail carries plain text, the user's texts exactly as typed: the two-language form, one side, and the
// app's own sharing text, whose name goes without emphasis markup.
TEST_F(SharingTest, MailCarriesPlainTextWithTheTextsAsTyped)
{
    // A two-word app name lets the tell-a-friend body show the name without any emphasis tags.
    useConfiguration("DM", {{"AppName", "Alpha Beta"}});
    Device::setIdiom(Device::Idiom::Pad);
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    setPair("en_GB", "fr_FR", "Hi", "Salut");
    EXPECT_EQ(screen->plainSharingText(2), "Original text :\nHi\n\nTranslation :\nSalut");
    EXPECT_EQ(screen->plainSharingText(1), "Salut");

    // Markup characters, quotes and an entity in the typed texts mean any escaping or unescaping
    // would change the body.
    const QString typed1 = QStringLiteral("if a<b && c>\"d\" &amp; <br>");
    const QString typed2 = QStringLiteral("<b>x</b> & \"y\" > 1");
    setPair("en_GB", "fr_FR", typed1, typed2);
    const struct {
        const char* what;
        std::function<void()> share;
        QString body;
    } cases[] = {
        {"both languages", [&] { screen->responseToActionsViewController(4, 2); },
         "Original text :\n" + typed1 + "\n\nTranslation :\n" + typed2},
        {"the translation", [&] { screen->responseToActionsViewController(4, 1); }, typed2},
        {"one side",
         [&] {
             // The "one side" case activates the original side, so its text is what the mail
             // carries.
             screen->txtL1()->setPlainText(typed1);
             screen->setActiveTextView(screen->txtL1());
             screen->shareOnEmail(nullptr);
         },
         typed1},
        {"tell a friend", [&] { screen->settingsButtonTapped(nullptr, QStringLiteral("TellFriend")); },
         "I translate by voice and by text with Alpha Beta on my Linux. Give it a try!"},
    };
    UserDefaults::standard().setObject("NumberOfSharings", 0); // counting off: no rating scene in the way
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        caught.links.clear();
        c.share();
        // Asserted as exactly one link, since caughtQueryValue gives a count marker otherwise.
        ASSERT_EQ(caught.links.size(), 1);
        EXPECT_EQ(caught.links.front().scheme(), "mailto");
        // The decoded body must equal the typed text character for character.
        EXPECT_EQ(caughtQueryValue("body"), c.body);
    }
}

TEST_F(SharingTest, AppSharingTextByEditionAndFlags)
{
    // With `hashTag`, the expected texts show `#` before each placeholder's value and blanks
    // turned into `_`. For example, "Try {app_name} on {device}" gives "Try #Alpha_Beta on #iPad".
    // With `emphasis`, the app name is wrapped in `<b>` and the rest is escaped as markup.
    struct Case {
        const char* edition;
        const char* raw;
        bool emphasis;
        bool hashTag;
        const char* expected;
    };
    const Case cases[] = {
        {"DM", "Try {app_name} on {device}", false, false, "Try Alpha Beta on iPad"},
        {"DM", "Try {app_name} on {device}", false, true, "Try #Alpha_Beta on #iPad"},
        {"DM", "Alpha Beta: try {app_name}", true, false, "<b>Alpha Beta</b>: try <b>Alpha Beta</b>"},
        // With emphasis the text is markup, and the string table's characters in it are escaped.
        {"DM", "<i>{app_name}</i> & co", true, false, "&lt;i&gt;<b>Alpha Beta</b>&lt;/i&gt; &amp; co"},
        {"QX", "{app_name}", false, false, "Alpha Beta https://s.example/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + c.raw);
        useConfiguration(c.edition,
                         {{"AppName", "Alpha Beta"}, {"Device", "iPad"}, {"AppStoreShortLink", "https://s.example/x"}});
        // The main scene is loaded without being shown; only the text building is exercised.
        RecordingScreen* screen = load("Main");
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->sharingTextFromRawSharingText(c.raw, c.emphasis, c.hashTag), c.expected);
    }
    // In QX the short link is appended after a blank even when it is empty, giving the trailing
    // space. The `#` stays outside the `<b>` tags.
    useConfiguration("QX", {{"AppName", "Solo"}, {"AppStoreShortLink", ""}});
    RecordingScreen* screen = load("Main");
    EXPECT_EQ(screen->sharingTextFromRawSharingText("{app_name}", true, true), "#<b>Solo</b> ");
    // With emphasis, the name and the appended link are escaped too (`&` to `&amp;`); without it,
    // both pass through as they are.
    useConfiguration("QX", {{"AppName", "S&S"}, {"AppStoreShortLink", "https://s.example/?a=1&b=2"}});
    screen = load("Main");
    EXPECT_EQ(screen->sharingTextFromRawSharingText("{app_name}", true, false),
              "<b>S&amp;S</b> https://s.example/?a=1&amp;b=2");
    EXPECT_EQ(screen->sharingTextFromRawSharingText("{app_name}", false, false), "S&S https://s.example/?a=1&b=2");
}

// The actions scene's answers: what each opens or changes.
TEST_F(SharingTest, ActionsSceneAnswers)
{
    useConfiguration("DM", {{"AppID", "123"}});
    UserDefaults::standard().setObject("StoreHost", "127.0.0.1:7");
    UserDefaults::standard().setObject("TwitterShareHost", "127.0.0.1:8");
    UserDefaults::standard().setObject("FacebookShareHost", "127.0.0.1:9");
    struct Case {
        int action;
        int option;
        const char* link; // empty: nothing is opened
    };
    // The two-language body for "Hi" and "Salut", already encoded as a link query.
    const char* plainBoth = "Original%20text%20%3A%0AHi%0A%0ATranslation%20%3A%0ASalut";
    // Option 1 shares one side and option 2 both languages. Actions 9, 12 and 0 are expected to
    // open no link.
    const Case cases[] = {
        {1, 2, ""},
        {1, 1, "whatsapp://send?text=Salut"},
        {2, 1, "https://127.0.0.1:9/sharer/sharer.php?quote=Salut"},
        {3, 1, "https://127.0.0.1:8/intent/tweet?text=Salut"},
        {5, 1, "sms:?body=Salut"},
        {11, 1, "https://127.0.0.1:7/apps/123"},
        {9, 2, ""},
        {12, 2, ""},
        {0, 1, ""},
    };
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    setPair("en_GB", "fr_FR", "Hi", "Salut");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        caught.links.clear();
        screen->responseToActionsViewController(c.action, c.option);
        QString expected = QString::fromLatin1(c.link);
        // The (1, 2) case has an empty link in the table and gets its expected WhatsApp link built
        // here from plainBoth.
        if (c.action == 1 && c.option == 2)
            expected = QStringLiteral("whatsapp://send?text=") + plainBoth;
        EXPECT_EQ(caughtLinks(), expected.isEmpty() ? QStringList() : QStringList{expected});
    }
    screen->txtL2()->setPlainText("copied side");
    // Action 10 copies the active side's text to the clipboard.
    screen->responseToActionsViewController(10, 2);
    EXPECT_EQ(QApplication::clipboard()->text(), "copied side");
    screen->responseToActionsViewController(7, 1);
    EXPECT_TRUE(KLNodeManager::sharedInstance()->node()->isFavorite());
    // Action 6 is expected to lead to exactly one prepareForNewNode among the screen's recorded
    // calls.
    screen->responseToActionsViewController(6, 1);
    EXPECT_EQ(screen->names().count("prepareForNewNode"), 1);
}

// The actions scene comes up over the blurred screen and its button answers through the screen.
TEST_F(SharingTest, ActionsSceneButtonSharesThroughTheScreen)
{
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    setPair("en_GB", "fr_FR", "Hi", "Salut");
    // The sender's tag picks the scene: tag 2 presents "Options", while a null sender below
    // presents "Sharing".
    QObject sender;
    Outlets::setTag(&sender, 2);
    screen->blurredSegueToActionsViewController(&sender);
    EXPECT_EQ(presentedScene(screen), "Options");
    screen->dismissViewControllerAnimated(false);
    screen->blurredSegueToActionsViewController(nullptr);
    ASSERT_EQ(presentedScene(screen), "Sharing");
    QWidget* scene = screen->presentedViewController()->view();
    QWidget* backing = scene->findChild<QWidget*>("blurredBacking");
    ASSERT_NE(backing, nullptr);
    EXPECT_DOUBLE_EQ(backing->property("blurRadius").toDouble(), 6.5);
    EXPECT_DOUBLE_EQ(backing->property("saturationDeltaFactor").toDouble(), 0.56);
    // The handoff and the dismissal happen after the click returns, hence the eventual checks.
    scene->findChild<QPushButton*>("btnSMS")->click();
    EXPECT_EVENTUALLY(caughtLinks() == QStringList{"sms:?body=Salut"}, 30000);
    EXPECT_EVENTUALLY(screen->presentedViewController() == nullptr, 30000);
}

// From a first sharing: 1, 2, then the rating scene and the count back at 0, off until rating answer 6;
// the count lives across restarts.
TEST_F(SharingTest, SharingCounterLeadsToTheRatingSceneAcrossRestarts)
{
    useConfiguration("DM", {{"AppID", "123"}});
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    UserDefaults& d = UserDefaults::standard();
    screen->updateNumberOfSharing();
    EXPECT_EQ(d.integerForKey("NumberOfSharings"), 1);
    // Reloading the defaults from the same settings file stands for a restart; the count must
    // survive it.
    UserDefaults::resetForTesting(tempPath("settings.ini"));
    screen->updateNumberOfSharing();
    EXPECT_EQ(UserDefaults::standard().integerForKey("NumberOfSharings"), 2);
    UserDefaults::resetForTesting(tempPath("settings.ini"));
    screen->updateNumberOfSharing();
    EXPECT_EQ(UserDefaults::standard().integerForKey("NumberOfSharings"), 0);
    EXPECT_FALSE(UserDefaults::standard().boolForKey("ShouldCountNumberOfSharings"));
    // The rating scene is not presented at once on the third sharing, only some time after it.
    EXPECT_EQ(presentedScene(screen), QString());
    EXPECT_EVENTUALLY(presentedScene(screen) == "Rating_Opinion", 30000);
    // With counting off, a further sharing leaves the count at 0.
    screen->updateNumberOfSharing();
    EXPECT_EQ(UserDefaults::standard().integerForKey("NumberOfSharings"), 0);
    // Rating answer 6 turns counting back on, so the next sharing counts 1.
    screen->responseToRatingViewController(6);
    screen->updateNumberOfSharing();
    EXPECT_EQ(UserDefaults::standard().integerForKey("NumberOfSharings"), 1);
}

// The settings' button rows reach the sharing, mail, store and promotion operations (on a pad they run at once).
TEST_F(SharingTest, SettingsButtonRowsReachTheirOperations)
{
    useConfiguration("DM", {{"AppID", "987"}, {"SupportEmail", "help@example.org"}});
    UserDefaults::standard().setObject("FacebookShareHost", "127.0.0.1:9");
    UserDefaults::standard().setObject("TwitterShareHost", "127.0.0.1:8");
    UserDefaults::standard().setObject("StoreHost", "127.0.0.1:7");
    UserDefaults::standard().setObject("StoreGiftHost", "127.0.0.1:6");
    Device::setIdiom(Device::Idiom::Pad);
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    const struct {
        const char* row;
        const char* linkStart;
    } cases[] = {
        {"TellFriend", "mailto:?subject="},
        {"ShareAppOnEmail", "mailto:?subject="},
        {"YourOpinion", "mailto:help@example.org?subject="},
        {"ShareAppOnSMS", "sms:?body="},
        {"ShareAppOnWhatsApp", "whatsapp://send?text="},
        {"ShareAppOnFacebook", "https://127.0.0.1:9/sharer/sharer.php?quote="},
        {"ShareAppOnTwitter", "https://127.0.0.1:8/intent/tweet?text="},
        {"RateApp", "https://127.0.0.1:7/"},
        {"GiftApp", "https://127.0.0.1:6/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        caught.links.clear();
        screen->settingsButtonTapped(nullptr, QLatin1String(c.row));
        const QStringList links = caughtLinks();
        ASSERT_EQ(links.size(), 1);
        // Only the start is compared, since the subject or body carries the app's sharing text.
        EXPECT_TRUE(links.first().startsWith(QLatin1String(c.linkStart))) << links.first().toStdString();
    }
    // MoreApps opens no link; it shows the promotion scene in the screen's popover.
    screen->settingsButtonTapped(nullptr, QStringLiteral("MoreApps"));
    ASSERT_NE(screen->popOverController(), nullptr);
    EXPECT_EQ(screen->popOverController()->content()->view()->objectName(), "Promotion");
}

// Without a store page to rate on, the counter invites no rating, and the controls that would open the page show
// disabled: the rating scene's "Rate it now" and the options scene's rate button.
TEST_F(SharingTest, WithoutAStorePageNothingInvitesARating)
{
    for (const char* appId : {"", "123"}) {
        SCOPED_TRACE(appId);
        // An empty AppID stands for no store page.
        const bool page = *appId != 0;
        UserDefaults::standard().removeObjectForKey("NumberOfSharings");
        useConfiguration("DM", {{"AppID", QString::fromLatin1(appId)}});
        RecordingScreen* screen = showMain();
        ASSERT_NE(screen, nullptr);
        for (int i = 0; i < 3; ++i)
            screen->updateNumberOfSharing();
        // Three sharings bring the count back to 0 in both passes; only with a store page does the
        // rating scene follow.
        EXPECT_EQ(UserDefaults::standard().integerForKey("NumberOfSharings"), 0);
        if (page)
            EXPECT_EVENTUALLY(presentedScene(screen) == "Rating_Opinion", 30000);
        else
            QTest::qWait(800);
        EXPECT_EQ(presentedScene(screen), page ? "Rating_Opinion" : "");
        // Dismissed without animation so the segues below can present at once.
        screen->dismissViewControllerAnimated(false);

        // The scene a segue opens for a sender of this tag: its rate button is enabled only with a store page.
        const auto checkRateButton = [&](void (KLViewController::*segue)(QObject*), int tag, const char* scene,
                                         const char* button) {
            QObject sender;
            Outlets::setTag(&sender, tag);
            (screen->*segue)(&sender);
            ASSERT_EQ(presentedScene(screen), scene);
            auto* rate = screen->presentedViewController()->view()->findChild<QPushButton*>(button);
            ASSERT_NE(rate, nullptr);
            EXPECT_EQ(rate->isEnabled(), page);
            screen->dismissViewControllerAnimated(false);
        };
        // Tag 1 on the rating segue presents "Rating_Rate"; tag 2 on the actions segue presents
        // "Options".
        checkRateButton(&KLViewController::blurredSegueToRatingViewController, 1, "Rating_Rate", "btnRateNow");
        checkRateButton(&KLViewController::blurredSegueToActionsViewController, 2, "Options", "btnRate");
        // Windows are dropped and pending events run so the next pass starts from a fresh screen.
        m_windows.clear();
        QApplication::processEvents();
    }
}
