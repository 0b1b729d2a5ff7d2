/*
 * Checks, per edition, whether the main screen carries swipe recognizers and whether a quick
 * upward mouse drag on its root view moves focus into the source text view. Each case loads the
 * edition, shows the main screen and activates its window before dragging. m_windows is cleared at
 * the end of each pass, so the next edition starts with a new screen.
 */
#include "TranslatingFixture.h"

#include "platform/ui/SwipeGestureRecognizer.h"

#include <QTest>

namespace {

TEST_F(TranslatingTest, AQuickUpwardDragOnTheBackgroundOpensTheKeyboardWhereTheEditionSwipes)
{
    struct Case {
        const char* edition;
        bool swipes;
        bool upOpensKeyboard;
    };
    // DM has no recognizers at all; QX has them, yet its upward drag leaves focus where it was.
    const Case cases[] = {{"DM", false, false}, {"QX", true, false}, {"JW", true, true}, {"PY", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        useEditionWithService(QString::fromLatin1(c.edition));
        KLViewController* screen = showMainScreen();
        ASSERT_TRUE(screen);
        QWidget* root = screen->view();
        // An edition that swipes has exactly two recognizers under the root view.
        EXPECT_EQ(root->findChildren<SwipeGestureRecognizer*>().size(), c.swipes ? 2 : 0);
        root->window()->activateWindow();
        // Focus checks only mean something in an active window, so the test waits up to 30 s for
        // activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(root->window(), 30000));
        root->setFocus();
        // Pressed on the background, released well above it a moment later.
        QTest::mousePress(root, Qt::LeftButton, {}, QPoint(4, root->height() - 4));
        // The release comes 50 ms after the press and 196 pixels higher (from height − 4 to height
        // − 200).
        QTest::mouseRelease(root, Qt::LeftButton, {}, QPoint(4, root->height() - 200), 50);
        EXPECT_EQ(screen->txtL1()->hasFocus(), c.upOpensKeyboard);
        m_windows.clear();
    }
}

} // namespace
