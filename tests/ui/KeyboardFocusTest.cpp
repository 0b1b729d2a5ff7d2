// Keys typed go into the text the user was typing: a click on a button leaves the keyboard focus there, a
// translation under way does not take it, and an alert gives it back to the control that had it.
#include "FlippingScene.h"
#include "TranslatingFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/SegmentedControl.h"
#include "services/KLTranslator.h"
#include "ui/ScreenClasses.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <map>

namespace {

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }

QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ') + focus->objectName()
                 : QStringLiteral("nothing");
}

// Where a key of the keyboard goes: the open popup, else the window that has the focus.
QWindow* keyboardWindow()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    return QGuiApplication::focusWindow();
}

class KeyboardFocusTest : public TranslatingTest {
protected:
    void SetUp() override
    {
        TranslatingTest::SetUp();
        registerScreenClasses();
        // No history: a pair an earlier test in this process stored would be the screen's first pair.
        QFile::remove(storePath());
    }
    void TearDown() override
    {
        TranslatingTest::TearDown();
        QFile::remove(storePath()); // the pairs translated here are no other test's history
    }
    static QString storePath()
    {
        return QDir(KLNodeManager::applicationDocumentsDirectory()).filePath(QStringLiteral("CoreDataStack.sqlite"));
    }

    // The edition's main scene in an active window of the idiom (with files of the bundle replaced).
    KLViewController* showActiveMain(const char* edition, Device::Idiom idiom, std::map<QString, QByteArray> files = {})
    {
        useEditionWithService(QString::fromLatin1(edition), std::move(files));
        // Each start on an empty history: a conversation reopens the pair an earlier row translated and stored.
        QFile::remove(storePath());
        Device::setIdiom(idiom);
        KLViewController* main = showMainScreen();
        if (!main)
            return nullptr;
        QWidget* window = main->view()->window();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window, 30000) ? main : nullptr;
    }

    // Keys typed as the keyboard types them: into the control that has the focus.
    static void type(const QString& keys)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing takes the keys";
        QTest::keyClicks(focus, keys);
    }

    // A key pressed through the window system: shortcuts first, then the focused control.
    static void press(Qt::Key key)
    {
        QWindow* window = keyboardWindow();
        ASSERT_NE(window, nullptr) << "no window takes the keyboard";
        QTest::keyClick(window, key);
        QApplication::processEvents();
    }

    static QMessageBox* openAlert(const QWidget* root)
    {
        QMessageBox* alert = nullptr;
        QTest::qWaitFor(
            [&] {
                alert = root->window()->findChild<QMessageBox*>();
                return alert && alert->isVisible() && QApplication::activeWindow() == alert;
            },
            30000);
        return alert && alert->isVisible() ? alert : nullptr;
    }
};

// ---- buttons

// The tool bar's buttons and the others of the main scene, in both idioms of DM and in GZ: with the source text
// focused, a click on the button (and, where it opens something, closing that again) leaves the keys typed next
// in the source text.
TEST_F(KeyboardFocusTest, AClickOnAButtonLeavesTheKeysInTheText)
{
    using After = std::function<void(KLViewController*)>;
    const After nothing = [](KLViewController*) {};
    const After escape = [](KLViewController* main) {
        // What the click opened has the keyboard once it is there: a scene, a popover, a sheet or an alert.
        ASSERT_TRUE(QTest::qWaitFor(
            [main] {
                ViewController* scene = main->presentedViewController();
                QWidget* focus = QApplication::focusWidget();
                const bool sceneArrived = scene && scene->isVisible() && scene->view()->pos().y() <= 0 && focus
                                          && (focus == scene->view() || scene->view()->isAncestorOf(focus));
                const bool listening = main->btnCancelListening() && main->btnCancelListening()->isVisible();
                return sceneArrived || QApplication::activePopupWidget() || QApplication::activeModalWidget()
                       || listening;
            },
            30000));
        press(Qt::Key_Escape);
    };
    const After translated = [this](KLViewController* main) {
        ASSERT_TRUE(waitFor(
            [main] {
                return !KLTranslator::sharedInstance()->isTranslating()
                       && !KLTranslator::sharedInstance()->canPerformTranslation() && main->txtL1()->isVisible();
            },
            30000));
    };
    const auto sheetButton = [](const char* title) {
        return [title](KLViewController*) {
            ASSERT_TRUE(QTest::qWaitFor([] { return ActionSheet::current() != nullptr; }, 30000));
            ActionSheet* sheet = ActionSheet::current();
            const int index = static_cast<int>(sheet->buttonTitles().indexOf(QString::fromLatin1(title)));
            ASSERT_GE(index, 0) << title;
            QTest::mouseClick(sheet->buttons().at(index), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([] { return ActionSheet::current() == nullptr; }, 30000));
        };
    };
    // Whatever the click opened has gone, and the main scene has come back into view.
    const auto closed = [](KLViewController* main) {
        const bool gone = QTest::qWaitFor(
            [main] {
                return !main->presentedViewController() && !QApplication::activePopupWidget()
                       && !QApplication::activeModalWidget() && main->isVisible();
            },
            30000);
        // A desktop's window system leaves the window under a popover active; the offscreen one may not.
        QWidget* window = main->view()->window();
        if (gone && !QApplication::activeWindow())
            window->activateWindow();
        return gone && QTest::qWaitForWindowActive(window, 30000);
    };
    struct Row {
        const char* button;
        After after;
    };
    const Row dmRows[] = {
        {"btnTranslate", translated},
        {"btnSpeak", nothing},
        {"btnSwap", nothing},
        {"btnTextSizeUp", nothing},
        {"btnListen", escape},
        {"btnShowTextActions", sheetButton("Copy")},
        {"btnShowTextActionsL1", sheetButton("Clear")},
        {"btnShare", escape},
        {"btnMoreApps", escape},
        {"btnSettings", escape},
        {"btnL1Name", escape},
        {"btnL2Flag", escape},
        {"btnEditL1", escape},
    };
    const Row gzRows[] = {
        {"btnTranslate", translated}, {"btnSpeak", nothing},   {"btnSwap", nothing},  {"btnTextSizeUp", nothing},
        {"btnShare", escape},         {"btnSettings", escape}, {"btnL1Name", escape}, {"btnEditL1", escape},
    };
    struct Course {
        const char* edition;
        Device::Idiom idiom;
        std::vector<Row> rows;
    };
    const Course courses[] = {
        {"DM", Device::Idiom::Phone, {std::begin(dmRows), std::end(dmRows)}},
        {"DM", Device::Idiom::Pad, {std::begin(dmRows), std::end(dmRows)}},
        {"GZ", Device::Idiom::Pad, {std::begin(gzRows), std::end(gzRows)}},
    };
    for (const Course& course : courses) {
        for (const Row& row : course.rows) {
            SCOPED_TRACE(std::string(course.edition) + (course.idiom == Device::Idiom::Pad ? " pad " : " phone ")
                         + row.button);
            UserDefaults::standard().setObject("NumberOfSharings", 0); // no rating scene in the way
            KLViewController* main = showActiveMain(course.edition, course.idiom);
            ASSERT_NE(main, nullptr);
            // The text the pair holds, as translate or the editing scene's Done leaves it there.
            setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"));
            main->updateUI();
            QTextEdit* source = main->txtL1();
            source->setFocus(Qt::MouseFocusReason);
            source->moveCursor(QTextCursor::End);
            auto* button = main->view()->findChild<QAbstractButton*>(QLatin1String(row.button));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isVisible() && button->isEnabled());

            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_FALSE(button->hasFocus()) << "the click took the focus";
            row.after(main);
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(closed(main));
            type(QStringLiteral(" more"));
            EXPECT_EQ(QApplication::focusWidget(), main->txtL1()) << focusName().toStdString();
            EXPECT_TRUE(main->txtL1()->toPlainText().endsWith(QStringLiteral(" more")))
                << main->txtL1()->toPlainText().toStdString();
            m_windows.clear();
            QApplication::processEvents();
        }
    }
}

// Other scenes with a text field keep the keys in it when one of their buttons is clicked.
TEST_F(KeyboardFocusTest, AClickOnAButtonOfAnotherSceneLeavesTheKeysInItsTextField)
{
    struct Row {
        const char* what;
        const char* edition;
        std::function<ViewController*(KLViewController* main)> open;
        std::function<QWidget*(ViewController* scene)> field;
        std::function<QAbstractButton*(ViewController* scene)> button;
        std::function<void(ViewController* scene)> after; // closes what the click opened; may be empty
    };
    const auto presented = [](KLViewController* main) -> ViewController* {
        QTest::qWaitFor(
            [main] {
                ViewController* scene = main->presentedViewController();
                return scene && scene->isVisible() && scene->view()->pos().y() <= 0;
            },
            30000);
        return main->presentedViewController();
    };
    const Row rows[] = {
        {"settings: the login field and a switch", "DM",
         [presented](KLViewController* main) {
             UserDefaults::standard().setBool(QStringLiteral("AutoConnect"), true); // shows the login
             main->view()->findChild<QAbstractButton*>(QStringLiteral("btnSettings"))->click();
             return presented(main);
         },
         [](ViewController* scene) -> QWidget* {
             for (auto* field : scene->view()->findChildren<QLineEdit*>())
                 if (field->echoMode() == QLineEdit::Normal)
                     return field; // the login
             return nullptr;
         },
         [](ViewController* scene) -> QAbstractButton* {
             return scene->view()->findChild<QCheckBox*>(QStringLiteral("soundEffects"));
         }},
        {"editing scene: the source and Clear, its confirmation cancelled", "DM",
         [presented](KLViewController* main) {
             main->view()->findChild<QAbstractButton*>(QStringLiteral("btnEditL1"))->click();
             return presented(main);
         },
         [](ViewController* scene) -> QWidget* { return scene->view()->findChild<QTextEdit*>("txtL1"); },
         [](ViewController* scene) -> QAbstractButton* {
             return scene->view()->findChild<QAbstractButton*>("btnClearInAccessory");
         },
         [](ViewController* scene) {
             ASSERT_NE(openAlert(scene->view()), nullptr);
             press(Qt::Key_Escape);
         }},
        {"picker: the search and a side's flag", "WF",
         [presented](KLViewController* main) {
             main->segueToLanguageTableView(main->btnL1Name());
             return presented(main);
         },
         [](ViewController* scene) -> QWidget* { return scene->view()->findChild<QLineEdit*>("searchBar"); },
         [](ViewController* scene) -> QAbstractButton* {
             return scene->view()->findChild<QAbstractButton*>("btnL2Flag");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KLViewController* main = showActiveMain(row.edition, Device::Idiom::Phone);
        ASSERT_NE(main, nullptr);
        setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"));
        ViewController* scene = row.open(main);
        ASSERT_NE(scene, nullptr);
        QWidget* field = row.field(scene);
        QAbstractButton* button = row.button(scene);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(field->hasFocus());

        QTest::mouseClick(button, Qt::LeftButton);
        if (row.after)
            row.after(scene);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QTest::qWaitForWindowActive(field->window(), 30000));
        type(QStringLiteral("abc"));
        EXPECT_EQ(QApplication::focusWidget(), field) << focusName().toStdString();
        const QString text = qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field)->text()
                                                             : qobject_cast<QTextEdit*>(field)->toPlainText();
        EXPECT_TRUE(text.endsWith(QStringLiteral("abc"))) << text.toStdString();
        m_windows.clear();
        QApplication::processEvents();
    }
}

// ---- translating

// Type, click Translate, type on while the translation comes in and shows: the source holds both parts, the
// translation is the first part's, and the source has the focus at the end.
TEST_F(KeyboardFocusTest, TypingGoesOnIntoTheSourceWhileTheTranslationComesIn)
{
    struct Case {
        const char* edition;
        Device::Idiom idiom;
    };
    for (const Case& c :
         {Case{"DM", Device::Idiom::Phone}, Case{"DM", Device::Idiom::Pad}, Case{"GZ", Device::Idiom::Pad}}) {
        SCOPED_TRACE(std::string(c.edition) + (c.idiom == Device::Idiom::Pad ? " pad" : " phone"));
        KLViewController* main = showActiveMain(c.edition, c.idiom);
        ASSERT_NE(main, nullptr);
        QTextEdit* source = main->txtL1();
        source->setFocus(Qt::MouseFocusReason);
        type(QStringLiteral("Hello"));

        QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
        ASSERT_TRUE(
            waitFor([] { return pair()->text2().value_or(QString()).endsWith(QStringLiteral(":Hello")); }, 30000));
        // DM still plays the translation's arrival, the source hidden meanwhile: the keys go into it all the same.
        type(QStringLiteral(" world"));
        ASSERT_TRUE(waitFor([source] { return source->isVisible(); }, 30000));
        type(QStringLiteral(" again"));

        EXPECT_EQ(source->toPlainText(), QStringLiteral("Hello world again"));
        EXPECT_EQ(QApplication::focusWidget(), source) << focusName().toStdString();
        EXPECT_TRUE(pair()->text2().value_or(QString()).endsWith(QStringLiteral(":Hello")));
        m_windows.clear();
        QApplication::processEvents();
    }
}

// Type, click Translate, and type on once the translation shows, in every edition's way of showing it: the keys
// go into a text, never into a button the user did not Tab to. The source stays in view in most editions and keeps
// them; a flip to the translation, or an editing scene opened on it, hands them to the translation shown.
TEST_F(KeyboardFocusTest, KeysTypedAfterTranslateReachAText)
{
    enum class Takes { Source, Translation, EditingSceneTranslation };
    struct Case {
        const char* edition;
        Device::Idiom idiom;
        Takes takes;
        bool whileSceneComesIn = false; // typed as soon as the editing scene begins to come in
    };
    const Case cases[] = {
        {"DM", Device::Idiom::Pad, Takes::Source},
        {"QX", Device::Idiom::Pad, Takes::Source},
        {"WF", Device::Idiom::Phone, Takes::Source},
        {"PY", Device::Idiom::Pad, Takes::Source},
        {"GZ", Device::Idiom::Pad, Takes::Source},
        {"JW", Device::Idiom::Pad, Takes::Translation},
        {"JW", Device::Idiom::Phone, Takes::Translation},
        {"YD", Device::Idiom::Pad, Takes::Translation},
        {"YD", Device::Idiom::Phone, Takes::Translation},
        {"HN", Device::Idiom::Pad, Takes::EditingSceneTranslation},
        {"ZE", Device::Idiom::Pad, Takes::EditingSceneTranslation},
        {"ZE", Device::Idiom::Phone, Takes::EditingSceneTranslation, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + (c.idiom == Device::Idiom::Pad ? " pad" : " phone")
                     + (c.whileSceneComesIn ? " while the scene comes in" : ""));
        UserDefaults::standard().setObject("NumberOfSharings", 0); // no rating scene in the way
        KLViewController* main = showActiveMain(c.edition, c.idiom);
        ASSERT_NE(main, nullptr);
        main->txtL1()->setFocus(Qt::MouseFocusReason);
        type(QStringLiteral("Hello"));

        QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
        const auto editingScene = [main] { return qobject_cast<KLViewController*>(main->presentedViewController()); };
        const auto sceneIn = [](const ViewController* scene) {
            return scene && scene->isVisible() && scene->view()->pos().y() <= 0;
        };
        // The text that should take the keys, once the translation is in and shows in the edition's way.
        const auto takingText = [&]() -> QTextEdit* {
            const QString translation = pair()->text2().value_or(QString());
            if (KLTranslator::sharedInstance()->isTranslating() || !translation.endsWith(QStringLiteral(":Hello")))
                return nullptr;
            switch (c.takes) {
            case Takes::Source:
                // DM's translation has arrived once the source has come back.
                return main->txtL1()->isVisible() ? main->txtL1() : nullptr;
            case Takes::Translation: {
                const bool turned = !main->viewContainer()->findChild<QWidget*>(QStringLiteral("FlipOverlay"));
                const bool shown = main->txtL2()->isVisible() && main->txtL2()->toPlainText() == translation;
                return turned && shown ? main->txtL2() : nullptr;
            }
            case Takes::EditingSceneTranslation: {
                KLViewController* scene = editingScene();
                if (!scene || !(c.whileSceneComesIn || sceneIn(scene)))
                    return nullptr;
                return scene->txtL2()->toPlainText() == translation ? scene->txtL2() : nullptr;
            }
            }
            return nullptr;
        };
        ASSERT_TRUE(waitFor([&] { return takingText() != nullptr; }, 30000));
        QTextEdit* text = takingText();
        const QString before = text->toPlainText();
        ViewController* sceneBefore = main->presentedViewController();

        type(QStringLiteral(" more"));
        press(Qt::Key_Space);
        EXPECT_EQ(text->toPlainText(), before + QStringLiteral(" more ")) << focusName().toStdString();
        press(Qt::Key_Return);
        EXPECT_TRUE(text->toPlainText().startsWith(before + QStringLiteral(" more")))
            << text->toPlainText().toStdString();
        if (sceneBefore)
            EXPECT_TRUE(waitFor([&] { return sceneIn(sceneBefore); }, 30000));
        EXPECT_EQ(QApplication::focusWidget(), text) << focusName().toStdString();
        // Nothing a button opens: no bubble, sheet or alert, no other scene.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(ActionSheet::current(), nullptr);
        EXPECT_EQ(main->presentedViewController(), sceneBefore);
        if (sceneBefore)
            EXPECT_EQ(sceneBefore->presentedViewController(), nullptr);

        // Done takes the editing scene away, and the source under it the keys.
        if (c.takes == Takes::EditingSceneTranslation) {
            QTest::mouseClick(editingScene()->btnDone(), Qt::LeftButton);
            ASSERT_TRUE(waitFor([main] { return !main->presentedViewController() && main->isVisible(); }, 30000));
            type(QStringLiteral(" again"));
            EXPECT_EQ(main->txtL1()->toPlainText(), QStringLiteral("Hello again")) << focusName().toStdString();
        }
        m_windows.clear();
        QApplication::processEvents();
    }
}

const QByteArray kFlippingScene = flippingScene("btnShare");

// The keys follow the side the switcher shows: to the translation after Translate, back to the source and to the
// translation again, each text going on where the user left it.
TEST_F(KeyboardFocusTest, TheSwitcherTakesTheKeysToTheSideItShows)
{
    for (const char* edition : {"JW", "YD"}) {
        SCOPED_TRACE(edition);
        KLViewController* main = showActiveMain(edition, Device::Idiom::Pad,
                                                {{QStringLiteral("storyboards/Dragoman/Main.ui"), kFlippingScene},
                                                 {QStringLiteral("storyboards/Dragoman/Main~pad.ui"), kFlippingScene}});
        ASSERT_NE(main, nullptr);
        main->txtL1()->setFocus(Qt::MouseFocusReason);
        type(QStringLiteral("Hello"));
        QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
        ASSERT_TRUE(waitFor(
            [main] {
                return main->txtL2()->isVisible() && main->txtL2()->toPlainText().endsWith(QStringLiteral(":Hello"));
            },
            30000));
        const QString translation = main->txtL2()->toPlainText();
        type(QStringLiteral(" more"));
        press(Qt::Key_Space);
        EXPECT_EQ(main->txtL2()->toPlainText(), translation + QStringLiteral(" more "));

        const auto show = [main](int side) {
            QTest::mouseClick(
                main->languageSwitcher()->findChild<QAbstractButton*>(QStringLiteral("segment%1").arg(side)),
                Qt::LeftButton);
        };
        show(0);
        ASSERT_TRUE(main->txtL1()->isVisible());
        type(QStringLiteral(" again"));
        press(Qt::Key_Space);
        EXPECT_EQ(main->txtL1()->toPlainText(), QStringLiteral("Hello again "));
        EXPECT_EQ(QApplication::focusWidget(), main->txtL1()) << focusName().toStdString();

        show(1);
        ASSERT_TRUE(main->txtL2()->isVisible());
        type(QStringLiteral("!"));
        EXPECT_EQ(main->txtL2()->toPlainText(), translation + QStringLiteral(" more !"));
        EXPECT_EQ(QApplication::focusWidget(), main->txtL2()) << focusName().toStdString();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(main->presentedViewController(), nullptr);
        m_windows.clear();
        QApplication::processEvents();
    }
}

// ---- alerts

// An alert opened while a text view had the focus gives it back to that view when it closes, however it closes:
// the alerts of Translate, opened by the click, and the clear confirmation, opened over either text.
TEST_F(KeyboardFocusTest, AnAlertGivesTheFocusBackToTheTextThatHadIt)
{
    using Step = std::function<void(KLViewController * main)>;
    struct Row {
        const char* what;
        const char* text1; // the source, typed and in the pair
        const char* focused;
        Step open;
        std::function<void(QMessageBox*)> close;
        const char* after; // the focused view's text once " more" is typed
    };
    const Step translateClicked = [](KLViewController* main) {
        QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
    };
    const Step translateClickedOffline = [translateClicked](KLViewController* main) {
        main->setNoInternet(true);
        translateClicked(main);
    };
    const Step confirmation = [](KLViewController* main) {
        main->alertWithMessage(QStringLiteral("ClearTextConfirmation"), localized("Clear"));
    };
    const auto key = [](Qt::Key k) { return [k](QMessageBox*) { press(k); }; };
    const auto button = [](const char* title) {
        return [title](QMessageBox* alert) {
            for (QAbstractButton* b : alert->buttons())
                if (b->text() == QString::fromLatin1(title))
                    QTest::mouseClick(b, Qt::LeftButton);
        };
    };
    const Row rows[] = {
        {"Translate with no text, Escape", "", "txtL1", translateClicked, key(Qt::Key_Escape), " more"},
        {"Translate with no text, its button", "", "txtL1", translateClicked, button("OK"), " more"},
        {"Translate offline, Return", "Hello", "txtL1", translateClickedOffline, key(Qt::Key_Return), "Hello more"},
        {"clear confirmation, Escape", "Hello", "txtL2", confirmation, key(Qt::Key_Escape), "Salut more"},
        {"clear confirmation, Cancel", "Hello", "txtL2", confirmation, button("Cancel"), "Salut more"},
        // OK starts a fresh pair: both texts empty.
        {"clear confirmation, OK", "Hello", "txtL1", confirmation, button("OK"), " more"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KLViewController* main = showActiveMain("DM", Device::Idiom::Phone);
        ASSERT_NE(main, nullptr);
        setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QString::fromUtf8(row.text1),
                QStringLiteral("Salut"));
        main->updateUI();
        auto* text = main->view()->findChild<QTextEdit*>(QLatin1String(row.focused));
        ASSERT_NE(text, nullptr);
        text->setFocus(Qt::MouseFocusReason);
        text->moveCursor(QTextCursor::End);
        row.open(main);
        QMessageBox* alert = openAlert(main->view());
        ASSERT_NE(alert, nullptr);
        const QPointer<QMessageBox> shown(alert);

        row.close(alert);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, 30000));
        ASSERT_TRUE(QTest::qWaitForWindowActive(main->view()->window(), 30000));
        EXPECT_TRUE(QTest::qWaitFor([text] { return QApplication::focusWidget() == text; }, 30000))
            << focusName().toStdString();
        type(QStringLiteral(" more"));
        EXPECT_EQ(text->toPlainText(), QString::fromUtf8(row.after));
        m_windows.clear();
        QApplication::processEvents();
    }
}

}
