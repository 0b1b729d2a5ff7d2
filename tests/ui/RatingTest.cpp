/*
 * Drives the rating and promotion flows of a RecordingScreen from the sharing fixture and checks
 * the outcome of each case: the name of the presented scene, the links caught in place of opening
 * them, and the UserDefaults keys the answers write. Each test sets the edition, AppID and
 * SupportEmail through useConfiguration. Store and gift hosts are set in UserDefaults to loopback
 * ports, so the expected addresses are fixed strings. Within a loop, each case dismisses what it
 * presented or clears m_windows, so the next case's presentedScene and caught links start empty.
 */
#include "SharingFixture.h"

#include "platform/Device.h"
#include "platform/Eventually.h"
#include "platform/UserDefaults.h"
#include "platform/outside/RatingPrompt.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/Popover.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using RatingTest = SharingTest;

// Each rating answer: the scene it opens, the address it opens, the setting it writes.
TEST_F(RatingTest, RatingAnswersOpenTheirScenesAndAddresses)
{
    useConfiguration("DM", {{"AppID", "123"}, {"SupportEmail", "help@example.org"}});
    UserDefaults::standard().setObject("StoreHost", "127.0.0.1:7");
    struct Case {
        int answer;
        const char* scene;
        const char* link;
        const char* setting;
    };
    // Answers 1 and 2 present a scene, 3 and 4 open a link, and 5 and 6 each set one key; 0 and 7
    // lie outside the handled answers and are expected to change nothing at all.
    const Case cases[] = {
        {1, "Rating_Rate", "", ""},
        {2, "Rating_Email", "", ""},
        {3, "", "mailto:help@example.org?subject=&body=", ""},
        {4, "", "https://127.0.0.1:7/apps/123", ""},
        {5, "", "", "UserDontWantToRate"},
        {6, "", "", "ShouldCountNumberOfSharings"},
        {0, "", "", ""},
        {7, "", "", ""},
    };
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The caught links and both keys are reset per case, so a case sees only what its own
        // answer did.
        caught.links.clear();
        UserDefaults::standard().removeObjectForKey("UserDontWantToRate");
        UserDefaults::standard().removeObjectForKey("ShouldCountNumberOfSharings");
        screen->responseToRatingViewController(c.answer);
        EXPECT_EQ(presentedScene(screen), QString::fromLatin1(c.scene));
        const QString link = QString::fromLatin1(c.link);
        EXPECT_EQ(caughtLinks(), link.isEmpty() ? QStringList() : QStringList{link});
        // Both keys are checked each time and only the one the case names may be true; e.g. answer
        // 5 expects UserDontWantToRate true and ShouldCountNumberOfSharings false, and answers 1
        // to 4 expect both false.
        for (const char* key : {"UserDontWantToRate", "ShouldCountNumberOfSharings"})
            EXPECT_EQ(UserDefaults::standard().boolForKey(key), QString::fromLatin1(c.setting) == key) << key;
        // Without the dismissal the next case would read this case's scene from presentedScene.
        screen->dismissViewControllerAnimated(false);
    }
}

// The opinion scene's "No" leads to the feedback scene through the screen, over a dark blurred backdrop.
TEST_F(RatingTest, OpinionSceneAnswerLeadsToTheFeedbackScene)
{
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    // A null sender leads to the opinion scene; a sender tagged 2 leads to the feedback scene
    // instead, as the feedback test below shows.
    screen->blurredSegueToRatingViewController(nullptr);
    ASSERT_EQ(presentedScene(screen), "Rating_Opinion");
    QWidget* backing = screen->presentedViewController()->view()->findChild<QWidget*>("blurredBacking");
    ASSERT_NE(backing, nullptr);
    // The backing's look is read from its dynamic properties: blur radius 6.5 and black at 60%
    // opacity.
    EXPECT_DOUBLE_EQ(backing->property("blurRadius").toDouble(), 6.5);
    EXPECT_EQ(backing->property("tintColor").value<QColor>(), QColor::fromRgbF(0, 0, 0, 0.6));
    screen->presentedViewController()->view()->findChild<QPushButton*>("btnNo")->click();
    // The move to the feedback scene is not checked at once; it is polled for up to 30000 ms.
    EXPECT_EVENTUALLY(presentedScene(screen) == "Rating_Email", 30000);
}

// With no store id there is no store address: nothing opens.
TEST_F(RatingTest, NoStoreLinkWithoutAnAppId)
{
    // An AppID of blanks counts as no id, so neither rate nor giftApp opens anything.
    useConfiguration("DM", {{"AppID", "  "}});
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    screen->rate(nullptr);
    screen->giftApp(nullptr);
    EXPECT_TRUE(caught.links.isEmpty());
}

// The gift address is the gift host plus the fixed wizard path and query, with the AppID placed in
// salableAdamId.
TEST_F(RatingTest, GiftLinkCarriesTheAppId)
{
    useConfiguration("DM", {{"AppID", "987"}});
    UserDefaults::standard().setObject("StoreGiftHost", "127.0.0.1:6");
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    screen->giftApp(nullptr);
    EXPECT_EQ(caughtLinks(), QStringList{"https://127.0.0.1:6/WebObjects/MZFinance.woa/wa/giftSongsWizard"
                                         "?gift=1&salableAdamId=987&productType=C&pricingParameter=STDQ"});
}

// One rule makes the store page for the rate control, the settings' rate row and the rating prompt; the gift
// page only where a gift host is set. Where a link cannot be made, the rows that would open it show disabled.
TEST_F(RatingTest, StoreLinksFromTheAppIdAndTheStoreSettings)
{
    struct Case {
        const char* appId;
        const char* host;
        const char* path;
        const char* giftHost;
        const char* page; // empty: no link
        const char* gift;
    };
    const char* giftQuery = "/WebObjects/MZFinance.woa/wa/giftSongsWizard?gift=1&salableAdamId=%1&productType=C"
                            "&pricingParameter=STDQ";
    const Case cases[] = {
        {"", "", "", "", "", ""},
        {"  ", "127.0.0.1:7", "/app/id{id}", "127.0.0.1:6", "", ""},
        {"org.example.Dragoman", "", "", "", "https://flathub.org/apps/org.example.Dragoman", ""},
        {"123", "127.0.0.1:7", "", "", "https://127.0.0.1:7/apps/123", ""},
        {"123", "127.0.0.1:7", "/app/id{id}", "127.0.0.1:6", "https://127.0.0.1:7/app/id123", "https://127.0.0.1:6"},
        {"a b", "", "/a/{id}/b", "127.0.0.1:6", "https://flathub.org/a/a%20b/b", "https://127.0.0.1:6"},
        {"123", "", "app/{id}", "", "", ""}, // a path must start at the root
        {"123", "", "/apps/", "", "", ""},   // and hold the id
        {"123", "", "/{id}/{id}", "", "", ""},
    };
    Device::setIdiom(Device::Idiom::Pad); // the rate row runs at once
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.appId) + "|" + c.host + "|" + c.path + "|" + c.giftHost);
        UserDefaults& d = UserDefaults::standard();
        const std::pair<const char*, const char*> settings[] = {
            {"StoreHost", c.host}, {"StoreAppPagePath", c.path}, {"StoreGiftHost", c.giftHost}};
        // An empty value removes the key instead of storing an empty string, so a setting from an
        // earlier case cannot leak into this one.
        for (const auto& [key, value] : settings) {
            if (*value)
                d.setObject(QLatin1String(key), QString::fromLatin1(value));
            else
                d.removeObjectForKey(QLatin1String(key));
        }
        // The configuration is set before the screen loads, so the screen reads this case's AppID;
        // load only builds the scene and does not show it.
        useConfiguration("DM", {{"AppID", QString::fromLatin1(c.appId)}});
        RecordingScreen* screen = load("Main");
        ASSERT_NE(screen, nullptr);
        const QString page = QString::fromLatin1(c.page);
        QString gift = QString::fromLatin1(c.gift);
        // The expected gift link is built only where the case names a gift host, so an empty
        // c.gift keeps the expectation at no link.
        if (!gift.isEmpty())
            gift += QString::fromLatin1(giftQuery).arg(QUrl::toPercentEncoding(QString::fromLatin1(c.appId)));
        const QStringList noLink;

        // Each route clears the caught links first, so each expectation holds exactly the one link
        // that route opened, or none.
        caught.links.clear();
        screen->rate(nullptr);
        EXPECT_EQ(caughtLinks(), page.isEmpty() ? noLink : QStringList{page}) << "rate";
        caught.links.clear();
        screen->settingsButtonTapped(nullptr, QStringLiteral("RateApp"));
        EXPECT_EQ(caughtLinks(), page.isEmpty() ? noLink : QStringList{page}) << "rate row";
        caught.links.clear();
        // The prompt keeps its own store id, so it is given the case's AppID before rate and
        // hasStoreLink are read.
        RatingPrompt::shared().setAppStoreID(QString::fromLatin1(c.appId));
        RatingPrompt::shared().rate();
        EXPECT_EQ(caughtLinks(), page.isEmpty() ? noLink : QStringList{page}) << "prompt";
        EXPECT_EQ(RatingPrompt::shared().hasStoreLink(), !page.isEmpty());
        caught.links.clear();
        screen->giftApp(nullptr);
        EXPECT_EQ(caughtLinks(), gift.isEmpty() ? noLink : QStringList{gift}) << "gift";

        // Enabled states follow the same links: a row is enabled only where its link could be
        // made.
        EXPECT_EQ(screen->settingsButtonEnabled(nullptr, QStringLiteral("RateApp")), !page.isEmpty());
        EXPECT_EQ(screen->settingsButtonEnabled(nullptr, QStringLiteral("GiftApp")), !gift.isEmpty());
        // Clearing the windows each case keeps the screens loaded above from piling up until
        // TearDown.
        m_windows.clear();
    }
}

// The upgrade check across restarts: the first run answers NO; any change of the build's version string, back
// to an older one or to an equal number spelled otherwise, answers YES once.
TEST_F(RatingTest, UpgradeCheckAcrossRestartsAndVersions)
{
    struct Step {
        const char* version;
        bool upgraded;
    };
    // Traced: the first run answers false and the same version again false; 1.9 to 1.10 answers
    // true, and so does going back to 1.9; 1.10.0 after 1.10 answers true because the strings
    // differ; Build-a after build-a answers true because case counts; an empty version after a
    // non-empty one answers true once, then false.
    const Step steps[] = {{"1.9", false},     {"1.9", false},    {"1.10", true},   {"1.10", false},
                          {"1.9", true},      {"1.10", true},    {"1.10.0", true}, {"build-a", true},
                          {"build-a", false}, {"Build-a", true}, {"", true},       {"", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.version);
        useConfiguration("DM", {}, step.version);
        // The settings are reset onto the same temporary file at each step, so the version the
        // previous step stored is what this step compares against, as after a restart.
        UserDefaults::resetForTesting(tempPath("settings.ini"));
        RecordingScreen* screen = load("Main");
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->hasTheAppBeenUpgraded(), step.upgraded);
        // After the check the stored AppVersion is the current one, empty string included, which
        // is what makes a repeated version answer false.
        EXPECT_EQ(UserDefaults::standard().stringForKey("AppVersion"), step.version);
    }
}

// Edition YD asks again once after an upgrade a user who declined; other editions do not.
TEST_F(RatingTest, DeclinedUserIsAskedAgainAfterAnUpgradeInYD)
{
    for (const char* edition : {"YD", "DM"}) {
        SCOPED_TRACE(edition);
        // A stored version of 1 with a configured version of 2 makes the start an upgrade, and the
        // declined flag is set beforehand.
        UserDefaults::standard().setObject("AppVersion", "1");
        UserDefaults::standard().setBool("UserDontWantToRate", true);
        useConfiguration(edition, {}, "2");
        RecordingScreen* screen = showMain();
        ASSERT_NE(screen, nullptr);
        const bool asks = QString::fromLatin1(edition) == "YD";
        // For YD the opinion scene is polled for; for DM a fixed 800 ms wait gives it the chance
        // to appear, so that its absence is meaningful.
        if (asks)
            EXPECT_EVENTUALLY(presentedScene(screen) == "Rating_Opinion", 30000);
        else
            QTest::qWait(800);
        EXPECT_EQ(presentedScene(screen), asks ? "Rating_Opinion" : "");
        // Asking again clears the declined flag; where nothing is asked it stays set.
        EXPECT_EQ(UserDefaults::standard().boolForKey("UserDontWantToRate"), !asks);
        screen->dismissViewControllerAnimated(false);
        m_windows.clear();
        QApplication::processEvents();
    }
}

// The promotion scene's backdrop by edition.
TEST_F(RatingTest, PromotionBackdropByEdition)
{
    struct Case {
        const char* edition;
        double radius;
        QColor tint;
    };
    const Case cases[] = {
        {"DM", 6, QColor::fromRgbF(0, 0, 0, 0.54)},  {"YD", 10, QColor::fromRgbF(0, 0, 0, 0.54)},
        {"ZE", 13, QColor::fromRgbF(0, 0, 0, 0.54)}, {"QX", 15, QColor::fromRgbF(1, 1, 1, 0.15)},
        {"??", 15, QColor::fromRgbF(1, 1, 1, 0.15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        useConfiguration(c.edition, {});
        RecordingScreen* screen = showMain();
        ASSERT_NE(screen, nullptr);
        screen->blurredSegueToPromotVC(nullptr);
        ASSERT_EQ(presentedScene(screen), "Promotion");
        QWidget* backing = screen->presentedViewController()->view()->findChild<QWidget*>("blurredBacking");
        ASSERT_NE(backing, nullptr);
        EXPECT_DOUBLE_EQ(backing->property("blurRadius").toDouble(), c.radius);
        // The saturation factor is expected to be 0.45 in every edition.
        EXPECT_DOUBLE_EQ(backing->property("saturationDeltaFactor").toDouble(), 0.45);
        EXPECT_EQ(backing->property("tintColor").value<QColor>(), c.tint);
        screen->dismissViewControllerAnimated(false);
    }
}

// The promotion scene's list buttons open the promotion lists from the screen; other tags do nothing.
TEST_F(RatingTest, PromotionListsByTag)
{
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    // Tags 1 and 2 select the table and collection lists; tag 3 presents nothing, so
    // presentedScene is expected to be empty.
    for (auto [tag, scene] : {std::pair{1, "PromoTable"}, std::pair{2, "PromoCollection"}, std::pair{3, ""}}) {
        SCOPED_TRACE(tag);
        QObject sender;
        // The tag is set on a plain QObject through Outlets, so the sender need not be a widget.
        Outlets::setTag(&sender, tag);
        screen->segueToPromoViewController(&sender);
        EXPECT_EQ(presentedScene(screen), QString::fromLatin1(scene));
        screen->dismissViewControllerAnimated(false);
    }
    // The grid button inside the promotion scene reaches the collection list through the screen,
    // polled for up to 30000 ms.
    screen->blurredSegueToPromotVC(nullptr);
    screen->presentedViewController()->view()->findChild<QPushButton*>("btnGrid")->click();
    EXPECT_EVENTUALLY(presentedScene(screen) == "PromoCollection", 30000);
}

// On a pad the promotion scene floats in a popover by the settings button or by the sender.
TEST_F(RatingTest, PromotionOnAPadIsAPopover)
{
    Device::setIdiom(Device::Idiom::Pad);
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    // With a null sender the popover is still made, and its content's view is the Promotion scene.
    screen->segueToPromotVCforIpad(nullptr);
    ASSERT_NE(screen->popOverController(), nullptr);
    EXPECT_EQ(screen->popOverController()->content()->view()->objectName(), "Promotion");
    QObject notAWidget;
    // A sender that is not a widget still gives a popover.
    screen->segueToPromotVCforIpad(&notAWidget);
    EXPECT_NE(screen->popOverController(), nullptr);
}

// The main scene's controls reach the actions, rating and promotion scenes.
TEST_F(RatingTest, MainSceneControlsReachTheScenes)
{
    RecordingScreen* screen = showMain();
    ASSERT_NE(screen, nullptr);
    for (auto [control, scene] : {std::pair{"btnShare", "Sharing"}, std::pair{"btnRating", "Rating_Opinion"},
                                  std::pair{"btnMoreApps", "Promotion"}}) {
        SCOPED_TRACE(control);
        auto* button = screen->view()->findChild<QAbstractButton*>(control);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(presentedScene(screen), QString::fromLatin1(scene));
        screen->dismissViewControllerAnimated(false);
    }
}

// A mail to nobody is no feedback: the feedback scene's Write button needs the support address.
TEST_F(RatingTest, FeedbackSceneWritesOnlyWithASupportAddress)
{
    // An empty address and an address of blanks both leave Write disabled, because the check trims
    // the address first.
    for (const char* address : {"", "  ", "help@example.org"}) {
        SCOPED_TRACE(address);
        useConfiguration("DM", {{"SupportEmail", QString::fromLatin1(address)}});
        RecordingScreen* screen = showMain();
        ASSERT_NE(screen, nullptr);
        QObject sender;
        // Tag 2 makes the blurred segue present the feedback scene directly, without going through
        // the opinion scene.
        Outlets::setTag(&sender, 2);
        screen->blurredSegueToRatingViewController(&sender);
        ASSERT_EQ(presentedScene(screen), "Rating_Email");
        auto* write = screen->presentedViewController()->view()->findChild<QPushButton*>("btnWrite");
        ASSERT_NE(write, nullptr);
        EXPECT_EQ(write->isEnabled(), QString::fromLatin1(address).trimmed() != QString());
        screen->dismissViewControllerAnimated(false);
        m_windows.clear();
        QApplication::processEvents();
    }
}
