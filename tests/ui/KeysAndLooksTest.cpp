// The keyboard as a desktop user expects it in every scene: Escape cancels or closes, Return takes the default,
// the focus shows on every control it reaches; and every control looks different enabled and disabled.
#include "SharingFixture.h"

#include "config/KLConfigurator.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/Eventually.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScreenStack.h"
#include "platform/ui/SettingsScreen.h"
#include "ui/KLLanguageTableViewController.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>
#include <functional>

namespace {

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }

// Where a key of the keyboard goes: the open popup, else the window that has the focus.
QWindow* keyboardWindow()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    return QGuiApplication::focusWindow();
}

// A key pressed and released as the desktop delivers it: shortcuts first, then the control with the focus.
void press(Qt::Key key)
{
    QWindow* window = keyboardWindow();
    ASSERT_NE(window, nullptr) << "no window takes the keyboard";
    QTest::keyClick(window, key);
    QApplication::processEvents();
}

// The scene presented over the screen, once its arrival has ended; null when it never ends.
ViewController* arrived(ViewController* screen)
{
    const bool ended = QTest::qWaitFor(
        [&] {
            ViewController* scene = screen->presentedViewController();
            return scene && scene->isVisible() && scene->view()->pos().y() <= 0;
        },
        20000);
    return ended ? screen->presentedViewController() : nullptr;
}

template <class T>
T* child(ViewController* scene, const char* name)
{
    return scene && scene->view() ? scene->view()->findChild<T*>(QLatin1String(name)) : nullptr;
}

class KeysAndLooksTest : public SharingTest {
protected:
    void SetUp() override
    {
        SharingTest::SetUp();
        SettingsScreen::registerClass();
        // A caret that does not blink: a focused text view shows it in every picture.
        m_flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
    }
    void TearDown() override
    {
        QApplication::setCursorFlashTime(m_flashTime);
        SharingTest::TearDown();
    }

    // The main scene in an active window of the idiom, with a pair to work on.
    RecordingScreen* showActiveMain(Device::Idiom idiom)
    {
        useConfiguration("DM", {{"AppID", "123"}, {"SupportEmail", "help@example.org"}});
        Device::setIdiom(idiom);
        setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"), QStringLiteral("Bonjour"));
        RecordingScreen* main = showMain();
        if (!main)
            return nullptr;
        main->updateUI();
        QWidget* window = main->view()->window();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, 30000))
            return nullptr;
        return main;
    }

    // Each scene the user reaches from the main scene, as the user opens it.
    using Opening = std::function<ViewController*(RecordingScreen*)>;
    static ViewController* byButton(RecordingScreen* main, const char* button)
    {
        auto* control = main->view()->findChild<QAbstractButton*>(QLatin1String(button));
        if (!control)
            return nullptr;
        // The recording screen keeps the picker's segue to itself: the real one runs here.
        if (control == main->btnL1Name())
            main->KLViewController::segueToLanguageTableView(control);
        else
            control->click();
        if (Device::isPad() && (control == main->btnSettings() || control == main->btnL1Name())) {
            if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 20000))
                return nullptr;
            auto* popover = qobject_cast<Popover*>(QApplication::activePopupWidget());
            return popover ? popover->content() : nullptr;
        }
        return arrived(main);
    }
    static std::vector<std::pair<const char*, Opening>> scenes()
    {
        const auto withTag = [](void (KLViewController::*segue)(QObject*), int tag) {
            return [segue, tag](RecordingScreen* main) {
                QObject sender;
                sender.setProperty("tag", tag);
                (main->*segue)(&sender);
                return arrived(main);
            };
        };
        return {
            {"main", [](RecordingScreen* main) -> ViewController* { return main; }},
            {"main while listening",
             [](RecordingScreen* main) -> ViewController* {
                 // The controls a dictation shows, shown as it shows them.
                 for (QAbstractButton* control : {main->btnStopListening(), main->btnCancelListening()})
                     if (control)
                         control->show();
                 return main;
             }},
            {"editing", [](RecordingScreen* main) { return byButton(main, "btnEditL1"); }},
            {"settings", [](RecordingScreen* main) { return byButton(main, "btnSettings"); }},
            {"picker", [](RecordingScreen* main) { return byButton(main, "btnL1Name"); }},
            {"opinion", withTag(&KLViewController::blurredSegueToRatingViewController, 0)},
            {"rate", withTag(&KLViewController::blurredSegueToRatingViewController, 1)},
            {"feedback", withTag(&KLViewController::blurredSegueToRatingViewController, 2)},
            {"sharing", withTag(&KLViewController::blurredSegueToActionsViewController, 0)},
            {"options", withTag(&KLViewController::blurredSegueToActionsViewController, 2)},
            {"promotion",
             [](RecordingScreen* main) {
                 main->blurredSegueToPromotVC(nullptr);
                 return arrived(main);
             }},
        };
    }

    // Opens every scene in both idioms, each over a main scene of its own, and hands its view to `check`; a list
    // left open is closed and the windows go before the next one.
    void forEveryScene(const std::function<void(QWidget*)>& check)
    {
        for (const Device::Idiom idiom : {Device::Idiom::Phone, Device::Idiom::Pad}) {
            for (const auto& [name, open] : scenes()) {
                SCOPED_TRACE(std::string(idiom == Device::Idiom::Pad ? "pad " : "phone ") + name);
                RecordingScreen* main = showActiveMain(idiom);
                ASSERT_NE(main, nullptr);
                ViewController* scene = open(main);
                ASSERT_NE(scene, nullptr);
                check(scene->view());
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                m_windows.clear();
                QApplication::processEvents();
            }
        }
    }

    // The part of the window a control takes, with a few pixels around it, as far as the user can see it.
    static QRect shownArea(QWidget* control, int around)
    {
        QWidget* window = control->window();
        QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
        area.adjust(-around, -around, around, around);
        for (QWidget* clip = control->parentWidget(); clip && clip != window; clip = clip->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(clip->parentWidget()))
                area &= QRect(clip->mapTo(window, QPoint(0, 0)), clip->size());
        return area & window->rect();
    }
    static QImage picture(QWidget* window, const QRect& area)
    {
        QApplication::processEvents();
        return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    }
    static int changedPixels(const QImage& a, const QImage& b)
    {
        int changed = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60)
                    ++changed;
            }
        return changed;
    }

    // How far a control's label (its text or image) stands out from its fill, as the window shows it: the contrast
    // ratio of relative luminances, 1 for none, 21 for black on white. The fill is the commonest colour inside the
    // control's ring, the label the colour that differs most from it.
    static double labelContrast(QWidget* control)
    {
        const QRect area = shownArea(control, 0).adjusted(3, 3, -3, -3);
        const QImage image = picture(control->window(), area);
        const auto luminance = [](QRgb p) {
            const auto linear = [](int c) {
                const double v = c / 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(qRed(p)) + 0.7152 * linear(qGreen(p)) + 0.0722 * linear(qBlue(p));
        };
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y) & 0xfff0f0f0];
        QRgb fill = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most) {
                most = it.value();
                fill = it.key();
            }
        const double fillLuminance = luminance(fill);
        double best = 1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const double l = luminance(image.pixel(x, y));
                best = std::max(best, (std::max(l, fillLuminance) + 0.05) / (std::min(l, fillLuminance) + 0.05));
            }
        return best;
    }

    int m_flashTime = 1000;
};

// ---- the keys

// (scene, key) → what happens. Each row opens its scene as the user does, puts the focus where the row says,
// presses the key through the window system (shortcuts first, then the focused control) and looks at the result.
TEST_F(KeysAndLooksTest, EscapeCancelsAndReturnTakesTheDefaultInEveryScene)
{
    struct Row {
        const char* what;
        Device::Idiom idiom;
        const char* scene;
        std::function<void(ViewController* scene)> before; // may be empty
        Qt::Key key;
        std::function<bool(RecordingScreen* main, ViewController* scene)> happened;
    };
    const auto closed = [](RecordingScreen* main, ViewController*) {
        return QTest::qWaitFor([&] { return !main->presentedViewController() && !QApplication::activePopupWidget(); },
                               30000);
    };
    const auto focusOn = [](const char* name) {
        return [name](ViewController* scene) {
            auto* control = child<QWidget>(scene, name);
            ASSERT_NE(control, nullptr) << name;
            control->setFocus(Qt::TabFocusReason);
        };
    };
    const auto openList = [](ViewController* scene) {
        auto* choice = child<QComboBox>(scene, "voiceSpeed");
        ASSERT_NE(choice, nullptr);
        choice->setFocus(Qt::TabFocusReason);
        choice->showPopup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return choice->view()->isVisible(); }, 30000));
    };
    const auto listClosedOnly = [](RecordingScreen* main, ViewController* scene) {
        // The key has been handled by now, by everything that would take it.
        auto* choice = child<QComboBox>(scene, "voiceSpeed"); // none once the settings are gone
        return choice && !choice->view()->isVisible() && scene->view()->isVisible()
               && (main->presentedViewController() == scene || main->settingsViewPopoverController());
    };
    const std::function<void(ViewController*)> nothing;
    const auto phone = Device::Idiom::Phone;
    const auto pad = Device::Idiom::Pad;
    const Row rows[] = {
        {"main: Escape with nothing running does nothing", phone, "main", nothing, Qt::Key_Escape,
         [](RecordingScreen* main, ViewController*) {
             return !main->presentedViewController() && main->view()->isVisible()
                    && pair()->text1() == QStringLiteral("Hello");
         }},
        {"main: Escape while listening presses the listening Cancel", phone, "main",
         [](ViewController* scene) {
             auto* cancel = child<QAbstractButton>(scene, "btnCancelListening");
             ASSERT_NE(cancel, nullptr);
             cancel->setVisible(true);
             cancel->setProperty("pressed", 0);
             QObject::connect(cancel, &QAbstractButton::clicked, cancel,
                              [cancel] { cancel->setProperty("pressed", cancel->property("pressed").toInt() + 1); });
         },
         Qt::Key_Escape,
         [](RecordingScreen*, ViewController* scene) {
             return child<QAbstractButton>(scene, "btnCancelListening")->property("pressed").toInt() == 1;
         }},
        {"main: Return on the focused swap button swaps", pad, "main", focusOn("btnSwap"), Qt::Key_Return,
         [](RecordingScreen*, ViewController*) { return pair()->codeL1() == QStringLiteral("fr_FR"); }},
        {"editing: Escape cancels", phone, "editing",
         [](ViewController* scene) { child<QTextEdit>(scene, "txtL1")->setPlainText("Changed"); }, Qt::Key_Escape,
         [closed](RecordingScreen* main, ViewController* scene) {
             return closed(main, scene) && pair()->text1() == QStringLiteral("Hello");
         }},
        {"editing: Escape cancels after Clear and OK", pad, "editing",
         [](ViewController* scene) {
             child<QAbstractButton>(scene, "btnClearInAccessory")->click();
             auto* alert = scene->view()->findChild<QMessageBox*>();
             ASSERT_NE(alert, nullptr);
             ASSERT_TRUE(QTest::qWaitForWindowActive(alert, 30000));
             for (QAbstractButton* button : alert->buttons())
                 if (button->text() == QStringLiteral("OK"))
                     button->click();
             ASSERT_TRUE(QTest::qWaitFor([&] { return !scene->view()->findChild<QMessageBox*>(); }, 30000));
             ASSERT_TRUE(QTest::qWaitForWindowActive(scene->view()->window(), 30000));
         },
         Qt::Key_Escape, closed},
        {"editing: Return on the focused Done keeps the text", phone, "editing",
         [](ViewController* scene) {
             child<QTextEdit>(scene, "txtL1")->setPlainText("Changed");
             child<QWidget>(scene, "btnDone")->setFocus(Qt::TabFocusReason);
         },
         Qt::Key_Return,
         [closed](RecordingScreen* main, ViewController* scene) {
             return closed(main, scene) && pair()->text1() == QStringLiteral("Changed");
         }},
        {"settings: Escape closes them", phone, "settings", nothing, Qt::Key_Escape, closed},
        {"settings: Return on a switch closes them, the switch as it was", phone, "settings", focusOn("soundEffects"),
         Qt::Key_Return,
         [closed](RecordingScreen* main, ViewController* scene) {
             return closed(main, scene) && UserDefaults::standard().boolForKey(QStringLiteral("soundEffects"));
         }},
        {"settings: Escape on an open list closes the list only", phone, "settings", openList, Qt::Key_Escape,
         listClosedOnly},
        {"settings in a popover: Escape closes them", pad, "settings", nothing, Qt::Key_Escape, closed},
        {"settings in a popover: Escape on an open list closes the list only", pad, "settings", openList,
         Qt::Key_Escape, listClosedOnly},
        {"picker: Escape on its focused Cancel leaves without a choice", phone, "picker", focusOn("btnCancel"),
         Qt::Key_Escape,
         [closed](RecordingScreen* main, ViewController* scene) {
             return closed(main, scene) && pair()->codeL1() == QStringLiteral("en_US");
         }},
        // An answer would open its next scene as this one closes.
        {"opinion scene: Escape closes it without an answer", phone, "opinion", nothing, Qt::Key_Escape, closed},
        {"opinion scene: Return gives the first answer", phone, "opinion", nothing, Qt::Key_Return,
         [](RecordingScreen* main, ViewController*) {
             return QTest::qWaitFor([&] { return presentedScene(main) == QStringLiteral("Rating_Rate"); }, 30000);
         }},
        {"sharing scene: Escape closes it, nothing shared", pad, "sharing", nothing, Qt::Key_Escape,
         [this, closed](RecordingScreen* main, ViewController* scene) {
             return closed(main, scene) && caught.links.isEmpty();
         }},
        {"sharing scene: Return shares by its first channel", phone, "sharing", nothing, Qt::Key_Return,
         [this](RecordingScreen*, ViewController*) {
             return QTest::qWaitFor([&] { return caughtLinks() == QStringList{"whatsapp://send?text=Bonjour"}; },
                                    30000);
         }},
    };
    const auto openings = scenes();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        caught.links.clear();
        UserDefaults::standard().setObject("NumberOfSharings", 0); // no rating scene in the way
        RecordingScreen* main = showActiveMain(row.idiom);
        ASSERT_NE(main, nullptr);
        ViewController* scene = nullptr;
        for (const auto& [name, open] : openings)
            if (QLatin1String(name) == QLatin1String(row.scene))
                scene = open(main);
        ASSERT_NE(scene, nullptr);
        if (row.before)
            row.before(scene);
        if (HasFatalFailure())
            return;
        const QPointer<ViewController> shown(scene); // a scene the key closes is deleted
        press(row.key);
        EXPECT_TRUE(row.happened(main, shown.data()));
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        m_windows.clear();
        QApplication::processEvents();
    }
}

// ---- the focus

// Tab goes round every scene of both idioms and an alert; each control it reaches shows the focus: a ring, or the
// caret of a text field.
TEST_F(KeysAndLooksTest, EveryControlShowsTheKeyboardFocus)
{
    const auto tabRound = [](QWidget* root) {
        QSet<QWidget*> reached;
        for (int step = 0; step < 100; ++step) {
            press(Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            if (!focus || reached.contains(focus))
                break;
            reached.insert(focus);
            ASSERT_TRUE(root->isAncestorOf(focus)) << "Tab left for " << focus->objectName().toStdString();
            const bool textField = qobject_cast<QTextEdit*>(focus) || qobject_cast<QLineEdit*>(focus);
            const QRect area = shownArea(focus, 4);
            QWidget* window = focus->window();
            const QImage focused = picture(window, area);
            focus->clearFocus();
            const QImage plain = picture(window, area);
            focus->setFocus(Qt::TabFocusReason);
            // A ring round the control changes at least half its outline; a caret, a line of pixels.
            const int needed = textField ? 8 : (focus->width() + focus->height()) / 2;
            EXPECT_GE(changedPixels(focused, plain), needed)
                << focus->metaObject()->className() << " " << focus->objectName().toStdString() << " shows no focus";
        }
        EXPECT_GE(reached.size(), 2) << "Tab reaches the controls";
    };
    forEveryScene(tabRound);
    SCOPED_TRACE("alert");
    RecordingScreen* main = showActiveMain(Device::Idiom::Phone);
    ASSERT_NE(main, nullptr);
    QMessageBox* alert = main->alertWithMessage(QStringLiteral("ClearTextConfirmation"),
                                                KLConfigurator::sharedInstance()->localize(QStringLiteral("Clear")));
    ASSERT_TRUE(QTest::qWaitForWindowActive(alert, 30000));
    tabRound(alert);
    alert->close();
}

// ---- the looks

// Every control of every scene, in both idioms, enabled and disabled. A button's or a text's label stands out
// from its fill when enabled, clearly less when disabled, so that a control that works never looks like one that
// does not; a value control (slider, choice, field) at least looks different.
TEST_F(KeysAndLooksTest, EnabledAndDisabledControlsLookDifferent)
{
    forEveryScene([&](QWidget* root) {
        root->setFocus(); // no ring in the pictures
        int looked = 0;
        for (QWidget* control : root->findChildren<QWidget*>()) {
            const bool labelled = qobject_cast<QAbstractButton*>(control) || qobject_cast<QTextEdit*>(control);
            const bool valued = qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control)
                                || qobject_cast<QSlider*>(control);
            if ((!labelled && !valued) || !control->isVisible() || shownArea(control, 0).height() < control->height())
                continue;
            ++looked;
            const std::string what = control->objectName().toStdString();
            const bool wasEnabled = control->isEnabled();
            control->setEnabled(true);
            const double enabled = labelContrast(control);
            const QImage enabledPicture = picture(control->window(), shownArea(control, 0));
            control->setEnabled(false);
            const double disabled = labelContrast(control);
            const QImage disabledPicture = picture(control->window(), shownArea(control, 0));
            control->setEnabled(wasEnabled);
            if (valued) {
                EXPECT_GE(changedPixels(enabledPicture, disabledPicture), 20) << what << " looks the same";
                continue;
            }
            EXPECT_GE(enabled, 2.0) << what << " looks faint enabled (" << enabled << ")";
            EXPECT_GE(enabled, 1.3 * disabled)
                << what << " looks alike enabled (" << enabled << ") and disabled (" << disabled << ")";
        }
        EXPECT_GE(looked, 2);
    });
}

}
