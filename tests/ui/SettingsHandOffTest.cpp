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

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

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
    // Opens the settings as the user does: the settings button. Answers them once they have appeared (slid in on a
    // phone), null when they do not.
    static SettingsScreen* openSettings(KLViewController* screen)
    {
        if (!screen->btnSettings())
            return nullptr;
        screen->btnSettings()->click();
        const auto settings = [screen] { return qobject_cast<SettingsScreen*>(screen->appSettingsViewController()); };
        if (!QTest::qWaitFor([&] { return settings() && settings()->isVisible(); }, 30000))
            return nullptr;
        return settings();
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
    // Rolls the wheel over whatever lies at the middle of the list, one notch at a time, until the list stops. Each
    // notch goes from the widget under the pointer up to the first that takes it, as the desktop delivers it.
    static void rollToEnd(QScrollArea* list, int direction)
    {
        QScrollBar* bar = list->verticalScrollBar();
        for (int notch = 0; notch < 200; ++notch) {
            const int before = bar->value();
            const QPoint middle = list->viewport()->rect().center();
            QWidget* under = list->viewport()->childAt(middle);
            for (QWidget* target = under ? under : list->viewport(); target; target = target->parentWidget()) {
                const QPointF at = target->mapFromGlobal(list->viewport()->mapToGlobal(middle));
                QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * direction), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                // A widget that did not handle it (a disabled one, say) passes it on, accepted or not.
                const bool handled = QApplication::sendEvent(target, &wheel);
                if ((handled && wheel.isAccepted()) || target == list)
                    break;
            }
            QApplication::processEvents();
            if (bar->value() == before)
                return;
        }
    }
    // What the window shows (its backing store) against what its widgets draw afresh: every row wholly inside the
    // list shows as drawn, and the list hides everything behind it. Answers the rows that did not.
    static std::string rowsNotShownWhole(SettingsScreen* settings)
    {
        QScrollArea* list = settings->tableView();
        QWidget* window = list->window();
        QApplication::processEvents();
        const QImage shown =
            window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QStringList faults;
        const QRect listArea(list->viewport()->mapTo(window, QPoint(0, 0)), list->viewport()->size());
        for (int y = listArea.top(); y <= listArea.bottom() && faults.isEmpty(); ++y)
            for (int x = listArea.left(); x <= listArea.right(); ++x)
                if (qAlpha(shown.pixel(x, y)) != 255) {
                    faults << QStringLiteral("see-through at %1,%2").arg(x).arg(y);
                    break;
                }
        QWidget* rows = list->widget();
        for (QWidget* row : rows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect area(row->mapTo(window, QPoint(0, 0)), row->size());
            if (!row->isVisible() || !listArea.contains(area))
                continue;
            if (shown.copy(area) != drawn.copy(area)) {
                const auto* label = qobject_cast<QLabel*>(row);
                faults << (row->objectName().isEmpty() && label ? label->text() : row->objectName());
            }
        }
        return faults.join(QStringLiteral(", ")).toStdString();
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
    EXPECT_EQ(settings->backgroundView()->parentWidget(), settings->tableView()->viewport());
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

    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->topViewController() == main; }, 30000));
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 30000));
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

// Rolling the wheel over the whole list, in the pad's popover and on a phone: at each end every row shows whole.
TEST_F(SettingsHandOffTest, EveryRowShowsWholeAtEachEndOfTheList)
{
    for (Device::Idiom idiom : {Device::Idiom::Pad, Device::Idiom::Phone}) {
        const bool pad = idiom == Device::Idiom::Pad;
        SCOPED_TRACE(pad ? "pad" : "phone");
        RecordingScreen* main = showEdition(QStringLiteral("DM"), idiom);
        ASSERT_NE(main, nullptr);
        SettingsScreen* settings = openSettings(main);
        ASSERT_NE(settings, nullptr);
        QScrollArea* list = settings->tableView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window(), 30000));
        // The presentation has ended as the settings appeared; the list's rows are laid out once it can scroll.
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->verticalScrollBar()->maximum() > 0; }, 30000));
        rollToEnd(list, 1);
        EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        EXPECT_EQ(rowsNotShownWhole(settings), "") << "at the end";
        rollToEnd(list, -1);
        EXPECT_EQ(list->verticalScrollBar()->value(), 0);
        EXPECT_EQ(rowsNotShownWhole(settings), "") << "at the top";
        if (pad)
            main->settingsViewPopoverController()->dismiss();
        m_windows.clear();
        QApplication::processEvents();
    }
}

// With the shipped configuration (no store id, no web, Facebook, Twitter or support address) the rows that would open
// those show disabled; with them set, every row is enabled.
TEST_F(SettingsHandOffTest, RowsThatCannotOpenTheirLinkShowDisabled)
{
    const QStringList linkRows{"RateApp",          "GiftApp",           "GoToWebiste",
                               "GoToFacebookPage", "FollowUsOnTwitter", "YourOpinion"};
    for (bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "configured" : "shipped");
        QVariantMap config =
            PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/Dragoman.plist"))
                .value->toMap();
        if (configured) {
            config.insert(QStringLiteral("AppID"), QStringLiteral("org.example.Dragoman"));
            config.insert(QStringLiteral("SupportWebsiteURL"), QStringLiteral("https://support.example/"));
            config.insert(QStringLiteral("FacebookPage"), QStringLiteral("https://facebook.example/dragoman"));
            config.insert(QStringLiteral("TwitterPage"), QStringLiteral("https://twitter.example/dragoman"));
            config.insert(QStringLiteral("SupportEmail"), QStringLiteral("support@example.org"));
            UserDefaults::standard().setObject(QStringLiteral("StoreGiftHost"), QStringLiteral("127.0.0.1:6"));
        }
        useEdition(QStringLiteral("DM"), {{QStringLiteral("Dragoman.plist"), PropertyList::toXml(config)}});
        Device::setIdiom(Device::Idiom::Phone);
        RecordingScreen* main = showMain();
        ASSERT_NE(main, nullptr);
        SettingsScreen* settings = openSettings(main);
        ASSERT_NE(settings, nullptr);
        for (const SettingsSection& section : settings->schema().sections())
            for (const SettingsEntry& entry : section.entries) {
                if (entry.kind != SettingsEntry::Kind::Button)
                    continue;
                SCOPED_TRACE(entry.key.toStdString());
                QWidget* row = settings->editorForKey(entry.key);
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(row->isEnabled(), configured || !linkRows.contains(entry.key));
            }
        m_windows.clear();
        QApplication::processEvents();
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
    config.insert(QStringLiteral("AppID"), QStringLiteral("123"));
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
    // The web site's link comes first. Anything else the rows hand over would come from a queued call made
    // during the clicks at the latest, and so before one queued now.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !links.links.isEmpty(); }, 30000));
    bool pastTheClicks = false;
    QTimer::singleShot(0, [&pastTheClicks] { pastTheClicks = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pastTheClicks; }, 30000));
    EXPECT_EQ(links.links, QList<QUrl>({QUrl(QStringLiteral("https://support.example/help"))}));
    EXPECT_TRUE(popover && popover->isVisible());

    setFontSize(settings, 26);
    const double before = shownPointSize(main);
    qobject_cast<QPushButton*>(settings->editorForKey(QStringLiteral("RateApp")))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 30000));
    EXPECT_DOUBLE_EQ(shownPointSize(main), before);
}

}
