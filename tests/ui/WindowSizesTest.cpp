// Each idiom's scenes from their minimum window size up to a full screen: no control overlaps another, no
// caption is cut, every control can be reached, the language names keep their size while there is room, the
// notice bar spans the window.
#include "SceneControls.h"
#include "ScreenFixture.h"

#include "app/RootWindow.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/ui/NoticeBar.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScreenStack.h"
#include "platform/ui/Storyboard.h"
#include "ui/ScreenClasses.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <QWindow>
#include <functional>

namespace {

// Whether the caption fits its control as drawn: text, and an icon beside it.
bool captionFits(QWidget* widget, QString* why)
{
    QString text;
    int icon = 0;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = button->text();
        if (!button->icon().isNull() && !text.isEmpty())
            icon = button->iconSize().width() + 4;
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
    }
    if (text.isEmpty())
        return true;
    const int needed = QFontMetrics(widget->font()).horizontalAdvance(text) + icon;
    const int room = widget->contentsRect().width();
    if (needed <= room)
        return true;
    *why = QStringLiteral("%1 needs %2 px, has %3").arg(widget->objectName()).arg(needed).arg(room);
    return false;
}

class WindowSizesTest : public ScreenTest {
protected:
    // The scene in a stack of the given size, once it has appeared; the stack is kept until the test ends.
    ScreenStack* showScene(ViewController* screen, const QSize& size)
    {
        auto* stack = new ScreenStack();
        stack->setRootViewController(screen);
        stack->resize(size.expandedTo(stack->minimumSize()));
        m_windows.emplace_back(stack);
        stack->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(stack, 30000));
        EXPECT_TRUE(QTest::qWaitFor([screen] { return screen->isVisible(); }, 30000));
        return stack;
    }

    // What is wrong with the scene's layout: controls that leave it, are too small to take a click, cut their
    // caption or overlap one another. Empty when nothing is.
    static QStringList layoutFaults(ViewController* screen)
    {
        QWidget* scene = screen->view();
        const QList<QWidget*> controls = visibleControls(scene);
        if (controls.isEmpty())
            return {QStringLiteral("no control shows")};
        QStringList faults;
        for (QWidget* control : controls) {
            const QString name = control->objectName();
            const QRect frame = frameIn(scene, control);
            if (!scene->rect().contains(frame))
                faults << name + QStringLiteral(" leaves the scene");
            if (frame.width() < 16 || frame.height() < 16)
                faults << QStringLiteral("%1 is %2x%3").arg(name).arg(frame.width()).arg(frame.height());
            QString why;
            if (!captionFits(control, &why))
                faults << why;
            for (QWidget* other : controls) {
                if (other == control || control->isAncestorOf(other) || other->isAncestorOf(control))
                    continue;
                if (frame.intersects(frameIn(scene, other)))
                    faults << name + QStringLiteral(" overlaps ") + other->objectName();
            }
        }
        return faults;
    }

    // The scene's layout settles without a fault; a layout still under way is given its time.
    static void expectLaidOut(ViewController* screen, const char* what)
    {
        QWidget* scene = screen->view();
        EXPECT_TRUE(QTest::qWaitFor([screen] { return layoutFaults(screen).isEmpty(); }, 30000))
            << what << " at " << scene->width() << "x" << scene->height() << ": "
            << layoutFaults(screen).join(QStringLiteral("; ")).toStdString();
    }
};

TEST_F(WindowSizesTest, EveryIdiomHoldsFromItsMinimumSizeToAFullScreen)
{
    for (const Device::Idiom idiom : {Device::Idiom::Phone, Device::Idiom::Pad}) {
        const char* name = idiom == Device::Idiom::Phone ? "phone" : "pad";
        SCOPED_TRACE(name);
        useEdition(QStringLiteral("DM"));
        Device::setIdiom(idiom);
        // The longest names of the catalogue on both sides.
        setPair(QStringLiteral("zh_TW"), QStringLiteral("cn_MA"), QStringLiteral("A source text"),
                QStringLiteral("A translation"));
        for (const QSize& size : {QSize(0, 0), QSize(1920, 1080)}) {
            ViewController* main = mainStoryboard()->instantiateInitialViewController();
            ASSERT_TRUE(main);
            ScreenStack* stack = showScene(main, size);
            // The first scene needs no more room than the idiom's least window gives it.
            EXPECT_EQ(stack->minimumSize(), Device::minimumWindowSize());
            expectLaidOut(main, name);

            // The names keep their full size while their bar has room for them.
            if (size.width() >= 1000)
                for (const char* nameButton : {"btnL1Name", "btnL2Name"}) {
                    auto* button = main->view()->findChild<QAbstractButton*>(QLatin1String(nameButton));
                    ASSERT_TRUE(button);
                    EXPECT_TRUE(button->styleSheet().isEmpty() || !button->styleSheet().contains("font-size"))
                        << nameButton << " shrunk: " << button->styleSheet().toStdString();
                }

            // The editing scene over it, at the same size.
            auto* button = main->view()->findChild<QAbstractButton*>(QStringLiteral("btnEditL1"));
            ASSERT_TRUE(button);
            button->click();
            ViewController* editing = main->presentedViewController();
            ASSERT_TRUE(editing);
            // Laid out where it has arrived: at the top, once its slide in has ended.
            ASSERT_TRUE(
                QTest::qWaitFor([editing] { return editing->isVisible() && editing->view()->pos().y() <= 0; }, 30000));
            expectLaidOut(editing, name);
            m_windows.clear();
            QApplication::processEvents();
        }
    }
}

// The app's window at its least size, in both idioms: it keeps that size when the window system offers less, and
// every scene the user opens from it shows all its controls within the window (or, for a pad's popover, the
// screen), a scrolling list within the scene.
TEST_F(WindowSizesTest, AtTheLeastWindowEveryScenesControlsCanBeReached)
{
    for (const Device::Idiom idiom : {Device::Idiom::Phone, Device::Idiom::Pad}) {
        SCOPED_TRACE(idiom == Device::Idiom::Phone ? "phone" : "pad");
        useEdition(QStringLiteral("DM"));
        Device::setIdiom(idiom);
        setPair(QStringLiteral("zh_TW"), QStringLiteral("cn_MA"), QStringLiteral("A source text"),
                QStringLiteral("A translation"));
        QWidget* window = makeRootWindow();
        m_windows.emplace_back(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 30000));
        window->windowHandle()->resize(300, 500); // a window system that honours no least size
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == Device::minimumWindowSize(); }, 30000))
            << window->width() << "x" << window->height();
        auto* stack = window->findChild<ScreenStack*>();
        ASSERT_TRUE(stack);
        auto* main = qobject_cast<KLViewController*>(stack->rootViewController());
        ASSERT_TRUE(main);
        const std::pair<const char*, std::function<void()>> openings[] = {
            {"settings", [main] { main->btnSettings()->click(); }},
            {"editing", [main] { main->view()->findChild<QAbstractButton*>("btnEditL1")->click(); }},
            {"picker", [main] { main->btnL1Name()->click(); }},
            {"opinion", [main] { main->blurredSegueToRatingViewController(nullptr); }},
            {"sharing", [main] { main->blurredSegueToActionsViewController(nullptr); }},
            {"promotion", [main] { main->blurredSegueToPromotVC(nullptr); }},
        };
        for (const auto& [name, open] : openings) {
            SCOPED_TRACE(name);
            open();
            // The scene, once it has arrived: in a popover, or over the main scene.
            ViewController* scene = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    if (auto* popover = qobject_cast<Popover*>(QApplication::activePopupWidget()))
                        scene = popover->content();
                    else if (ViewController* presented = main->presentedViewController();
                             presented && presented->isVisible() && presented->view()->pos().y() <= 0)
                        scene = presented;
                    return scene != nullptr;
                },
                30000));
            QWidget* shown = scene->view()->window();
            const QRect room = shown == window ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size())
                                               : shown->screen()->geometry();
            int controls = 0;
            for (QWidget* control : scene->view()->findChildren<QWidget*>()) {
                if (!control->isVisible() || !(control->focusPolicy() & Qt::TabFocus))
                    continue;
                // A control in a scrolling list is reached by scrolling it: the list must be reachable.
                QWidget* reached = control;
                for (QWidget* w = control; w && w != scene->view(); w = w->parentWidget())
                    if (auto* list = qobject_cast<QAbstractScrollArea*>(w); list && w != control)
                        reached = list;
                ++controls;
                const QRect frame(reached->mapToGlobal(QPoint(0, 0)), reached->size());
                EXPECT_TRUE(room.contains(frame)) << control->objectName().toStdString() << " out of reach";
            }
            EXPECT_GE(controls, 2);
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            else
                main->dismissViewControllerAnimated(false);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !main->presentedViewController(); }, 30000));
        }
        m_windows.clear();
        QApplication::processEvents();
    }
}

TEST_F(WindowSizesTest, TheNoticeBarFollowsAResize)
{
    useEdition(QStringLiteral("DM"));
    auto* window = new QWidget();
    window->resize(400, 600);
    m_windows.emplace_back(window);
    window->show();
    NoticeBar::shared().setHost(window);
    NoticeBar::shared().showNotice(QStringLiteral("Listening"));
    QLabel* bar = NoticeBar::shared().barWidget();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->width() == 400; }, 30000)) << bar->width();
    window->resize(900, 600);
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->width() == 900; }, 30000)) << bar->width();
}

}
