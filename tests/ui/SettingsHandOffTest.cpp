#include "ScreenFixture.h"
#include "support/LinkCatcher.h"

#include "config/KLConfigurator.h"
#include "platform/Device.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScreenStack.h"
#include "platform/ui/SettingsScreen.h"
#include "platform/ui/Storyboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QUrl>

namespace {

class SettingsHandOffTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        SettingsScreen::registerClass();
    }

    // The edition's main scene shown, with the configuration values given.
    RecordingScreen* showEdition(const QString& edition, Device::Idiom idiom)
    {
        useEdition(edition);
        Device::setIdiom(idiom);
        return showMain();
    }
    // Opens the settings as the user does: the settings button.
    static SettingsScreen* openSettings(KLViewController* screen)
    {
        if (!screen->btnSettings())
            return nullptr;
        screen->btnSettings()->click();
        QTest::qWait(50);
        return qobject_cast<SettingsScreen*>(screen->appSettingsViewController());
    }
    template <class T>
    static T* editor(SettingsScreen* settings, const char* key)
    {
        return qobject_cast<T*>(settings->editorForKey(QLatin1String(key)));
    }
    static void setFontSize(SettingsScreen* settings, int points)
    {
        auto* slider = editor<QSlider>(settings, "fontSize");
        ASSERT_NE(slider, nullptr);
        slider->setValue(points); // the slider runs from 0 in steps of 1
    }
    static double shownPointSize(KLViewController* screen) { return screen->txtL1()->font().pointSizeF(); }
    static void pressDone(SettingsScreen* settings)
    {
        auto* done = settings->view()->findChild<QPushButton*>(QStringLiteral("btnSettingsDone"));
        ASSERT_NE(done, nullptr);
        ASSERT_TRUE(done->isVisible());
        done->click();
    }
};

// On a phone: the settings cover the screen with their title, Done and background; the user changes the speech
// speed, turns the sound effects off and back on and sets a text size; Done closes them and the screen follows.
TEST_F(SettingsHandOffTest, OnAPhoneDoneSavesClosesAndTheScreenFollowsAtOnce)
{
    RecordingScreen* main = showEdition(QStringLiteral("DM"), Device::Idiom::Phone);
    ASSERT_NE(main, nullptr);
    SettingsScreen* settings = openSettings(main);
    ASSERT_NE(settings, nullptr);
    ScreenStack* stack = ScreenStack::of(main->view());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->topViewController(), settings);
    EXPECT_EQ(settings->title(), KLConfigurator::sharedInstance()->localize(QStringLiteral("Parameters")));
    ASSERT_NE(settings->backgroundView(), nullptr);
    EXPECT_EQ(settings->backgroundView()->parentWidget(), settings->tableView());
    EXPECT_EQ(main->settingsViewPopoverController(), nullptr);

    auto* speed = editor<QComboBox>(settings, "voiceSpeed");
    auto* sound = editor<QCheckBox>(settings, "soundEffects");
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->isChecked()); // stored YES at the first screen load
    speed->setCurrentIndex(speed->findText(QStringLiteral("Fast")));
    sound->click();
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("soundEffects")));
    sound->click();
    setFontSize(settings, 30);
    pressDone(settings);

    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->topViewController() == main; }, 5000));
    EXPECT_DOUBLE_EQ(shownPointSize(main), 30);
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("voiceSpeed")), 3);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("soundEffects")));
}

// The login and password show only when AutoConnect was on as the settings opened.
TEST_F(SettingsHandOffTest, AutoConnectShowsTheLoginAndPasswordAtTheNextOpening)
{
    for (const bool autoConnect : {false, true}) {
        SCOPED_TRACE(autoConnect);
        UserDefaults::standard().setBool(QStringLiteral("AutoConnect"), autoConnect);
        RecordingScreen* main = showEdition(QStringLiteral("DM"), Device::Idiom::Phone);
        SettingsScreen* settings = openSettings(main);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->editorForKey(QStringLiteral("AutoConnectLogin")) != nullptr, autoConnect);
        EXPECT_EQ(settings->editorForKey(QStringLiteral("AutoConnectPassword")) != nullptr, autoConnect);
        EXPECT_NE(settings->editorForKey(QStringLiteral("AutoConnect")), nullptr);
        // Turning it on while open changes nothing until the next opening.
        editor<QCheckBox>(settings, "AutoConnect")->setChecked(true);
        EXPECT_EQ(settings->editorForKey(QStringLiteral("AutoConnectLogin")) != nullptr, autoConnect);
        m_windows.clear();
    }
}

// On a pad the settings float in a popover of the edition's size; a click outside ends them as Done does.
TEST_F(SettingsHandOffTest, OnAPadThePopoverHasTheEditionsSizeAndAClickOutsideEndsLikeDone)
{
    struct Case {
        const char* edition;
        QSize size;
    };
    for (const Case& c : {Case{"DM", {320, 568}}, Case{"HN", {320, 340}}}) {
        SCOPED_TRACE(c.edition);
        RecordingScreen* main = showEdition(QLatin1String(c.edition), Device::Idiom::Pad);
        ASSERT_NE(main, nullptr);
        SettingsScreen* settings = openSettings(main);
        ASSERT_NE(settings, nullptr);
        QPointer<Popover> popover = main->settingsViewPopoverController();
        ASSERT_NE(popover, nullptr);
        EXPECT_TRUE(popover->isVisible());
        EXPECT_EQ(settings->view()->size(), c.size);
        setFontSize(settings, 28);
        popover->close(); // as a click outside closes it
        ASSERT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 5000));
        EXPECT_DOUBLE_EQ(shownPointSize(main), 28);
        m_windows.clear();
        UserDefaults::standard().removeObjectForKey(QStringLiteral("fontSize"));
    }
}

// Edition DM hides every section title behind a blank header and shows the styled section's title in red; the
// other editions show their section titles. The logo section is 25 points higher than the (absent) icon in DM.
TEST_F(SettingsHandOffTest, SectionHeadersPerEdition)
{
    for (const char* edition : {"DM", "QX"}) {
        SCOPED_TRACE(edition);
        const bool dm = QLatin1String(edition) == QLatin1String("DM");
        RecordingScreen* main = showEdition(QLatin1String(edition), Device::Idiom::Phone);
        SettingsScreen* settings = openSettings(main);
        ASSERT_NE(settings, nullptr);
        for (int s = 0; s < settings->numberOfSections(); ++s) {
            const QString key = settings->keyForSection(s);
            SCOPED_TRACE(key.toStdString());
            auto* header = settings->view()->findChild<QLabel*>(QStringLiteral("settingsHeader%1").arg(s));
            ASSERT_NE(header, nullptr);
            if (key == QLatin1String("SpreadTheWord")) {
                EXPECT_EQ(header->text(), settings->titleForSection(s));
                EXPECT_EQ(header->height(), 55);
                EXPECT_TRUE(header->font().bold());
                EXPECT_TRUE(header->styleSheet().contains(QStringLiteral("red")));
            } else {
                EXPECT_EQ(header->text(), dm ? QStringLiteral(" ") : settings->titleForSection(s));
            }
            if (key == QLatin1String("AppLogo") && dm)
                EXPECT_EQ(header->height(), 25);
        }
        m_windows.clear();
    }
}

// Button rows by key: a link opens and the settings stay; a row that closes first closes them without the
// settings end (on a pad the screen under the popover does not refresh); an unknown key does nothing else.
TEST_F(SettingsHandOffTest, ButtonRowsOpenLinksOrCloseFirst)
{
    LinkCatcher links({QStringLiteral("https"), QStringLiteral("http")});
    // The shipped configuration with a support site and an empty Facebook page.
    const PropertyList::Result read =
        PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/Dragoman.plist"));
    QVariantMap config = read.value->toMap();
    config.insert(QStringLiteral("BaseProjectPrefix"), QStringLiteral("DM"));
    config.insert(QStringLiteral("SupportWebsiteURL"), QStringLiteral("https://support.example/help"));
    useEdition(QStringLiteral("DM"), {{QStringLiteral("Dragoman.plist"), PropertyList::toXml(config)}});
    Device::setIdiom(Device::Idiom::Pad);
    RecordingScreen* main = showMain();
    ASSERT_NE(main, nullptr);
    SettingsScreen* settings = openSettings(main);
    ASSERT_NE(settings, nullptr);
    QPointer<Popover> popover = main->settingsViewPopoverController();
    ASSERT_NE(popover, nullptr);

    qobject_cast<QPushButton*>(settings->editorForKey(QStringLiteral("GoToWebiste")))->click();
    qobject_cast<QPushButton*>(settings->editorForKey(QStringLiteral("GoToFacebookPage")))->click();
    main->settingsButtonTapped(settings, QStringLiteral("NoSuchRow"));
    QTest::qWait(50);
    EXPECT_EQ(links.links, QList<QUrl>({QUrl(QStringLiteral("https://support.example/help"))}));
    EXPECT_TRUE(popover && popover->isVisible());

    setFontSize(settings, 26);
    const double before = shownPointSize(main);
    qobject_cast<QPushButton*>(settings->editorForKey(QStringLiteral("RateApp")))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 5000));
    EXPECT_DOUBLE_EQ(shownPointSize(main), before);
}

}
