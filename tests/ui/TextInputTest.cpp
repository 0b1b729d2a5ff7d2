#include "TranslatingFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "services/KLTranslator.h"

#include <QTest>
#include <QTextCursor>

namespace {

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }

TEST_F(TranslatingTest, CleanTextInputTrimsBlanksAndTabsIntoThePair)
{
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* screen = showMainScreen();
    ASSERT_TRUE(screen);
    const struct {
        const char* typed;
        const char* clean;
    } cases[] = {
        {"  Hello world \t", "Hello world"},        {"Hello\n", "Hello\n"}, {"\u00a0\u2003Hello\u3000", "Hello"},
        {"\tHello  world\t\n", "Hello  world\t\n"}, {" \t ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        screen->txtL1()->setPlainText(QString::fromUtf8(c.typed));
        screen->cleanTextInput();
        EXPECT_EQ(screen->txtL1()->toPlainText(), QString::fromUtf8(c.clean));
        EXPECT_EQ(pair()->text1(), QString::fromUtf8(c.clean));
    }
}

// Dictated text goes in at the caret with a space either side, the caret after it; positions count UTF-16 code
// units.
TEST_F(TranslatingTest, InsertStringAtTheCaretKeepsTheSelectionAfterIt)
{
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* screen = showMainScreen();
    ASSERT_TRUE(screen);
    QTextEdit* view = screen->txtL1();
    const struct {
        const char* name;
        const char* text;
        int start, length;
        const char* inserted;
        const char* result;
        int newStart, newLength;
    } cases[] = {
        {"empty view takes the text as it is, the caret after it", "", 0, 0, "  spaced  ", "  spaced  ", 10, 0},
        {"caret at the end", "Hi", 2, 0, "there", "Hi there", 8, 0},
        {"caret inside", "Hello world", 5, 0, "my", "Hello my world", 8, 0},
        {"caret at the start", "world", 0, 0, "Hello", "Hello world", 6, 0},
        {"a selection stays after the text", "old text", 0, 3, "new", "new old text", 4, 3},
        {"an emoji before the caret", "\U0001F600 smile", 2, 0, "big", "\U0001F600 big smile", 6, 0},
        {"never inside an emoji", "a  \U0001F600", 3, 0, "my", "a my \U0001F600", 7, 0},
        {"beyond the end goes to the end", "Hi   ", 5, 0, "yo", "Hi yo", 5, 0},
        {"line breaks stay", "Line one\nLine two", 8, 0, "end", "Line one end \nLine two", 12, 0},
        {"a tab is no space", "a\tb", 1, 0, "x", "a x \tb", 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setPlainText(QString::fromUtf8(c.text));
        QTextCursor cursor(view->document());
        cursor.setPosition(c.start);
        cursor.setPosition(c.start + c.length, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
        screen->insertString(QString::fromUtf8(c.inserted), view);
        EXPECT_EQ(view->toPlainText(), QString::fromUtf8(c.result));
        EXPECT_EQ(view->textCursor().selectionStart(), c.newStart);
        EXPECT_EQ(view->textCursor().selectionEnd() - view->textCursor().selectionStart(), c.newLength);
    }
}

// What a keystroke does to the pair in each edition.
TEST_F(TranslatingTest, TypingReachesThePairAsTheEditionWants)
{
    // JW and YD: the pair follows every keystroke on either side.
    useEditionWithService(QStringLiteral("JW"));
    KLViewController* screen = showMainScreen();
    ASSERT_TRUE(screen);
    QTest::keyClicks(screen->txtL1(), QStringLiteral("Hi"));
    EXPECT_EQ(pair()->text1(), QStringLiteral("Hi"));
    QTest::keyClicks(screen->txtL2(), QStringLiteral("Hola"));
    EXPECT_EQ(pair()->text2(), QStringLiteral("Hola"));
    m_windows.clear();

    // DM: the pair follows the source as translate would send it, blanks at the ends trimmed.
    useEditionWithService(QStringLiteral("DM"));
    screen = showMainScreen();
    ASSERT_TRUE(screen);
    QTest::keyClicks(screen->txtL1(), QStringLiteral("Hi "));
    EXPECT_EQ(pair()->text1(), QStringLiteral("Hi"));
    QTest::keyClick(screen->txtL1(), Qt::Key_Return);
    EXPECT_EQ(screen->txtL1()->toPlainText(), QStringLiteral("Hi \n"));
    EXPECT_EQ(pair()->text1(), QStringLiteral("Hi \n"));
    m_windows.clear();

    // QX: deleting the whole source text starts a fresh pair; the screen emptying it does not.
    useEditionWithService(QStringLiteral("QX"));
    screen = showMainScreen();
    ASSERT_TRUE(screen);
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("ab"), QStringLiteral("xy"));
    screen->updateUIFromNode();
    KLNode* old = pair();
    screen->txtL1()->moveCursor(QTextCursor::End);
    QTest::keyClick(screen->txtL1(), Qt::Key_Backspace);
    EXPECT_EQ(pair(), old);
    KLTranslator::sharedInstance()->setCanPerformTranslation(false);
    QTest::keyClick(screen->txtL1(), Qt::Key_Backspace);
    EXPECT_NE(pair(), old);
    EXPECT_TRUE(KLTranslator::sharedInstance()->canPerformTranslation());
    old = pair();
    screen->txtL2()->setPlainText(QStringLiteral("z"));
    screen->txtL1()->setPlainText(QStringLiteral("q"));
    screen->txtL1()->setPlainText(QString());
    EXPECT_EQ(pair(), old);
}

// In QX and WF the return key keeps the texts and closes the editing scene; in DM it is a line break.
TEST_F(TranslatingTest, TheReturnKeyClosesTheEditingSceneOfQXAndWF)
{
    for (const char* edition : {"QX", "WF", "DM"}) {
        SCOPED_TRACE(edition);
        useEditionWithService(QString::fromLatin1(edition));
        KLViewController* main = showMainScreen();
        ASSERT_TRUE(main);
        setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hello"), QStringLiteral("Hola"));
        main->updateUIFromNode();
        KLViewController* second = openEditingScene(main, 1);
        ASSERT_TRUE(second);
        QPointer<QWidget> view(second->view());
        QTest::keyClick(second->txtL1(), Qt::Key_Return);
        const bool closes = QLatin1String(edition) != QLatin1String("DM");
        if (closes) {
            EXPECT_TRUE(waitFor([&] { return !view; }));
        } else {
            // The key press is handled before keyClick returns: a close would already have taken the scene off
            // its presenter, and the line break is in the text.
            EXPECT_EQ(main->presentedViewController(), second);
            EXPECT_TRUE(view);
            EXPECT_TRUE(second->txtL1()->toPlainText().contains(QLatin1Char('\n')));
        }
        m_windows.clear();
    }
}

// The keyboard rule: the edited view ends 10 points above the keyboard and gets its own frame back.
TEST_F(TranslatingTest, TheKeyboardShortensTheEditedViewAndGivesItsFrameBack)
{
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* main = showMainScreen();
    ASSERT_TRUE(main);
    setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hello"), QStringLiteral("Hola"));
    KLViewController* second = openEditingScene(main, 1);
    ASSERT_TRUE(second);
    QTextEdit* edited = second->activeTextView();
    ASSERT_EQ(edited, second->txtL1());
    const QRect original = edited->geometry();
    const int topInWindow = edited->mapTo(edited->window(), QPoint(0, 0)).y();

    KeyboardNotification show;
    show.endFrame = QRectF(0, 600, 420, 180);
    show.duration = 0.05;
    second->moveTextViewForKeyboard(show, true);
    ASSERT_TRUE(waitFor([&] { return edited->height() == 600 - topInWindow - 10; })) << edited->height();
    EXPECT_EQ(edited->geometry().topLeft(), original.topLeft());
    // A second notice (the keyboard changed its height) keeps the frame from before the first.
    show.endFrame = QRectF(0, 550, 420, 230);
    second->moveTextViewForKeyboard(show, true);
    ASSERT_TRUE(waitFor([&] { return edited->height() == 550 - topInWindow - 10; }));
    EXPECT_EQ(second->originalTextViewFrame(), original);
    second->moveTextViewForKeyboard(KeyboardNotification{}, false);
    ASSERT_TRUE(waitFor([&] { return edited->geometry() == original; }));
    // A notice without the keyboard's place, or a hide with nothing shortened, changes nothing.
    second->moveTextViewForKeyboard(KeyboardNotification{}, true);
    second->moveTextViewForKeyboard(KeyboardNotification{}, false);
    // A change would run as a keyboard animation: once none is left, the frame is final.
    ASSERT_TRUE(waitFor([&] { return !edited->findChild<QObject*>(QStringLiteral("ResizeForKeyboard")); }));
    EXPECT_EQ(edited->geometry(), original);
}

// A touch on the background: DM keeps the keyboard but trims the source into the pair; the editing scene
// stores the translation side.
TEST_F(TranslatingTest, ATouchOnTheBackgroundStoresTheTexts)
{
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* main = showMainScreen();
    ASSERT_TRUE(main);
    main->view()->window()->activateWindow();
    main->txtL1()->setFocus();
    QTest::keyClicks(main->txtL1(), QStringLiteral("  Hi there "));
    QWidget* header = main->viewHeader();
    ASSERT_TRUE(header);
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(pair()->text1(), QStringLiteral("Hi there"));
    EXPECT_EQ(main->txtL1()->toPlainText(), QStringLiteral("Hi there"));
    EXPECT_TRUE(main->txtL1()->hasFocus());

    KLViewController* second = openEditingScene(main, 1);
    ASSERT_TRUE(second);
    second->txtL2()->setPlainText(QStringLiteral("Hola allí"));
    second->touchesBegan();
    EXPECT_EQ(pair()->text2(), QStringLiteral("Hola allí"));
}

}
