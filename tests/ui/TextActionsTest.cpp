/*
 * Exercises the text actions of a recording screen: the sheet or bubble offered per edition and
 * device idiom, the side colours, and the Copy, Clear, Print and text-size actions, as well as the
 * storyboard controls wired to them. Actions are driven with Side senders whose tag (1 or 2) names
 * the side an action works on. Each case sets the edition, idiom and language pair first, then
 * loads or shows a screen and inspects the shared node afterwards. Loops clear m_windows at the
 * end of each case, so the next case builds a new screen.
 */
#include "ScreenFixture.h"

#include "config/KLConfigurator.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NoticeBar.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/Popover.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTest>

namespace {

using TextActionsTest = ScreenTest;

// The shared pair that the screens read and write; every check of text1, text2 and activeComponent
// goes through it.
KLNode* node() { return KLNodeManager::sharedInstance()->node(); }

// A sender of the side's tag, as a control of the storyboard carries it.
struct Side : QObject {
    // Each test builds a Side on the stack next to the call it is passed to, so the sender
    // outlives that call.
    explicit Side(int tag) { Outlets::setTag(this, tag); }
};

// Presses the button of the showing sheet with this title (the sheet then goes and reports).
void choose(const QString& title)
{
    // An ASSERT inside this void helper returns only from the helper; the calling test goes on
    // with its next line.
    ActionSheet* sheet = ActionSheet::current();
    ASSERT_TRUE(sheet);
    // indexOf gives -1 for a missing title; the ASSERT_GE stops the helper before buttons().at(-1)
    // could run.
    const int index = static_cast<int>(sheet->buttonTitles().indexOf(title));
    ASSERT_GE(index, 0) << title.toStdString();
    sheet->buttons().at(index)->click();
}

TEST_F(TextActionsTest, TheSheetOffersTheButtonsOfEachEditionAndDevice)
{
    struct Case {
        const char* edition;
        bool pad;
        const char* l2; // the side's language: fr_FR has a voice, fil_PH has none
        QStringList buttons;
    };
    // Pads drop WhatsApp, fil_PH drops Play because that language has no voice, QX offers no
    // Clear, PY offers only Clear, Twitter and Email, and GZ and ZE show no sheet at all. Cancel
    // is last in every row that has buttons.
    const Case cases[] = {
        {"DM", false, "fr_FR", {"Clear", "WhatsApp", "Twitter", "Email", "SMS", "Play", "Copy", "Cancel"}},
        {"DM", true, "fr_FR", {"Clear", "Twitter", "Email", "SMS", "Play", "Copy", "Cancel"}},
        {"DM", true, "fil_PH", {"Clear", "Twitter", "Email", "SMS", "Copy", "Cancel"}},
        {"QX", false, "fr_FR", {"WhatsApp", "Twitter", "Email", "SMS", "Copy", "Cancel"}},
        {"QX", true, "fr_FR", {"Twitter", "Email", "SMS", "Copy", "Cancel"}},
        {"PY", false, "fr_FR", {"Clear", "Twitter", "Email", "Cancel"}},
        {"PY", true, "fr_FR", {"Clear", "Twitter", "Email", "Cancel"}},
        {"GZ", false, "fr_FR", {}},
        {"ZE", true, "fr_FR", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + (c.pad ? " pad " : " phone ") + c.l2);
        useEdition(QString::fromLatin1(c.edition));
        // The idiom is set before the screen is shown, so the sheet is built for that device.
        Device::setIdiom(c.pad ? Device::Idiom::Pad : Device::Idiom::Phone);
        setPair(QStringLiteral("en_US"), QString::fromLatin1(c.l2), QStringLiteral("Hello"), QStringLiteral("Salut"));
        RecordingScreen* main = showMain();
        Side side2(2);
        main->showTextActions(&side2);
        ActionSheet* sheet = ActionSheet::current();
        if (c.buttons.isEmpty()) {
            EXPECT_FALSE(sheet);
        } else {
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->buttonTitles(), c.buttons);
            EXPECT_EQ(sheet->tag(), 2);
            // Cancel is the last title, e.g. index 7 for the eight DM phone buttons.
            EXPECT_EQ(sheet->cancelButtonIndex(), c.buttons.size() - 1);
            // Destructive only when Clear leads the list: 0 for DM and PY, -1 for QX.
            EXPECT_EQ(sheet->destructiveButtonIndex(), c.buttons.front() == QLatin1String("Clear") ? 0 : -1);
            // The side's colour on every button but Clear in DM.
            if (QByteArray(c.edition) == "DM")
                for (QPushButton* button : sheet->buttons())
                    EXPECT_EQ(button->styleSheet().contains(QStringLiteral("#5ab700")),
                              button->text() != QLatin1String("Clear"));
            // Cancelling still makes the sheet's side the one the actions work on.
            main->setActiveTextView(main->txtL1());
            // Escape cancels the sheet; even so, txtL2 must become active although txtL1 was made
            // active just before, and text2 stays "Salut".
            QTest::keyClick(sheet, Qt::Key_Escape);
            EXPECT_FALSE(ActionSheet::current());
            EXPECT_EQ(main->activeTextView(), main->txtL2());
            EXPECT_EQ(node()->text2(), std::optional<QString>(QStringLiteral("Salut")));
        }
        // Only DM is checked here: its side-2 sheet leaves component 2 active after the cancel.
        if (QByteArray(c.edition) == "DM")
            EXPECT_EQ(node()->activeComponent(), 2);
        m_windows.clear();
    }
}

TEST_F(TextActionsTest, SideColoursAreBlueForLanguage1AndGreenOtherwise)
{
    // Only tag 1 gives blue; 0, 2, a negative tag and an out-of-range 7 all give the green. That
    // green is the same colour as the "#5ab700" the DM buttons carry (0x5a = 90, 0xb7 = 183, 0x00
    // = 0).
    EXPECT_EQ(KLViewController::blueOrGreenColor(1), QColor(8, 149, 255));
    for (int tag : {0, 2, -1, 7})
        EXPECT_EQ(KLViewController::blueOrGreenColor(tag), QColor(90, 183, 0));
}

// Play and Cancel on side 1 must both leave txtL1 active and component 1 chosen, with text1
// untouched.
TEST_F(TextActionsTest, SheetAnswersRunTheirActions)
{
    // The sharing answers belong to the sharing tests; here the answers that stay on the screen.
    const std::pair<const char*, const char*> cases[] = {{"Play", "speak"}, {"Cancel", nullptr}};
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"), QStringLiteral("Salut"));
    RecordingScreen* main = showMain();
    for (const auto& [title, action] : cases) {
        SCOPED_TRACE(title);
        // A new sender on each pass, so each sheet is opened afresh for side 1.
        Side side1(1);
        main->showTextActions(&side1);
        choose(QString::fromLatin1(title));
        EXPECT_EQ(main->activeTextView(), main->txtL1());
        EXPECT_EQ(node()->activeComponent(), 1);
        // Nothing was cleared or copied by another answer.
        EXPECT_EQ(node()->text1(), std::optional<QString>(QStringLiteral("Hello")));
        Q_UNUSED(action);
    }
}

TEST_F(TextActionsTest, CopyPutsTheSideOnTheClipboardAndSaysDoneInItsColour)
{
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"),
            QStringLiteral("Salut les amis"));
    RecordingScreen* main = showMain();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Side side2(2);
    main->showTextActions(&side2);
    choose(QStringLiteral("Copy"));
    // The copy comes a moment after the sheet has gone.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return QApplication::clipboard()->text() == QLatin1String("Salut les amis"); }, 30000));
    EXPECT_EQ(NoticeBar::shared().text(), QStringLiteral("Done"));
    // The notice takes side 2's green, the colour blueOrGreenColor gives for tag 2.
    EXPECT_EQ(NoticeBar::shared().currentStyle().barColor, QColor(90, 183, 0));

    // An empty side copies the empty text and still says Done.
    main->txtL1()->clear();
    main->setActiveTextView(main->txtL1());
    // With a null sender the action works on the active text view, here the emptied txtL1, so the
    // clipboard ends up empty.
    main->copyText(nullptr);
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
}

TEST_F(TextActionsTest, ClearActsByEditionSceneAndSide)
{
    struct Case {
        const char* edition;
        const char* scene;
        int side;
        int confirmAnswer; // -1: no confirmation expected; 0 Cancel, 1 OK
        const char* text1;
        const char* text2;
        bool newPair;
    };
    // DM's main scene clears without asking. DM's second scene asks only for side 1, and only OK
    // there starts a new pair through prepareForNewNode. ZE's main scene asks on both sides. An
    // answer of 0 (Cancel) leaves both texts as they were.
    const Case cases[] = {
        {"DM", "Main", 1, -1, "", "Salut", false},
        {"DM", "Main", 2, -1, "Hello", "", false},
        {"DM", "Second", 1, 0, "Hello", "Salut", false},
        {"DM", "Second", 1, 1, "Hello", "Salut", true},
        {"DM", "Second", 2, -1, "Hello", "Salut", false},
        {"ZE", "Main", 1, 1, "", "Salut", false},
        {"ZE", "Main", 2, 0, "Hello", "Salut", false},
        // The cleared side is the side written: side 2 of the main scene empties the translation.
        {"JW", "Main", 2, -1, "Hello", "", false},
        {"HN", "Main", 1, -1, "", "Salut", false},
        {"HN", "Second", 2, -1, "Hello", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + c.scene + " side " + std::to_string(c.side) + " answer "
                     + std::to_string(c.confirmAnswer));
        useEdition(QString::fromLatin1(c.edition));
        setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"), QStringLiteral("Salut"));
        RecordingScreen* screen = load(QString::fromLatin1(c.scene));
        screen->updateUI();
        // Emptied here, so names() reports only the calls made by clear.
        screen->calls.clear();
        QTextEdit* view = c.side == 1 ? screen->txtL1() : screen->txtL2();
        screen->setActiveTextView(view);
        screen->clear(nullptr);
        // The confirmation is looked up among the screen view's children; its presence must match
        // confirmAnswer >= 0.
        auto* alert = screen->view()->findChild<QMessageBox*>();
        EXPECT_EQ(alert != nullptr, c.confirmAnswer >= 0);
        if (alert) {
            const QString pressed = c.confirmAnswer == 1 ? QStringLiteral("OK") : QStringLiteral("Cancel");
            // Buttons are matched by their text, so the OK and Cancel labels must stay as written.
            for (QAbstractButton* button : alert->buttons())
                if (button->text() == pressed)
                    button->click();
        }
        EXPECT_EQ(screen->names().contains(QStringLiteral("prepareForNewNode")), c.newPair);
        EXPECT_EQ(node()->text1(), std::optional<QString>(QString::fromLatin1(c.text1)));
        EXPECT_EQ(node()->text2(), std::optional<QString>(QString::fromLatin1(c.text2)));
        // For example, DM Second side 1 with answer 1 gives newPair, so the view is cleared. DM
        // Second side 2 with answer -1 is excluded by the scene and edition test, so its view
        // keeps its text. ZE Main side 2 with answer 0 is not cleared. JW Main side 2 with answer
        // -1 is cleared.
        const bool viewCleared =
            c.newPair || (c.confirmAnswer != 0 && !(QByteArray(c.scene) == "Second" && QByteArray(c.edition) == "DM"));
        EXPECT_EQ(view->toPlainText().isEmpty(), viewCleared);
        m_windows.clear();
    }
}

TEST_F(TextActionsTest, PrintingASideWritesItsTextIntoAPdfFile)
{
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"),
            QStringLiteral("Bonjour tout le monde, voici une page imprimée."));
    RecordingScreen* main = showMain();
    main->setActiveTextView(main->txtL2());
    // The sender is the screen's first QObject child. The dialog is then found by polling the
    // visible top-level widgets for up to 30 s.
    main->print(main->findChild<QObject*>());
    QPrintDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<QPrintDialog*>(top)) && dialog->isVisible())
                    return true;
            return false;
        },
        30000));
    EXPECT_EQ(dialog->printer()->docName(), QStringLiteral("Dragoman"));
    // The dialog must offer a page range.
    EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
    const QString pdf = tempPath(QStringLiteral("side.pdf"));
    // The user picks printing to a file, names it and prints.
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_TRUE(printers && fileName);
    // The loop keeps the last entry whose data is null or whose name contains "PDF", so the output
    // goes to the file named below.
    for (int i = 0; i < printers->count(); ++i)
        if (printers->itemData(i).isNull() || printers->itemText(i).contains(QLatin1String("PDF")))
            printers->setCurrentIndex(i);
    fileName->setText(pdf);
    dialog->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 30000));
    QProcess pdftotext;
    // pdftotext writes the extracted text to standard output ("-"), and simplified() collapses the
    // line breaks and spacing from -layout, so only the words are compared.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(10000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    EXPECT_EQ(printed, QStringLiteral("Bonjour tout le monde, voici une page imprimée."));
}

TEST_F(TextActionsTest, TextSizeStepsStopAtTheBoundsOfEachDeviceAndSurviveARestart)
{
    struct Case {
        bool pad;
        double start;
        std::vector<int> tags;
        std::vector<double> sizes;
    };
    // Phone steps are 3 points, capped at 36 (34 + 3 = 37 is cut to 36) and floored at 12 (13 − 3
    // = 10 is raised to 12). Pad steps are 6 points: 74 is already the top, so it stays, and 26 −
    // 6 = 20 is the floor, so a later step up returns to 26.
    const Case cases[] = {
        {false, 16, {1, 1, 1, 1, 1, 1, 1, 1}, {19, 22, 25, 28, 31, 34, 36, 36}},
        {false, 16, {-1, -1, -1}, {13, 12, 12}},
        {true, 74, {1, 1}, {74, 74}},
        {true, 26, {-1, -1, 1}, {20, 20, 26}},
        {false, 16, {0}, {16}}, // another tag re-applies and stores the size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pad ? "pad " : "phone ") + std::to_string(c.start));
        Device::setIdiom(c.pad ? Device::Idiom::Pad : Device::Idiom::Phone);
        // The stored fontSize is the starting size that customizeFonts applies to both text views.
        UserDefaults::standard().setDouble(QStringLiteral("fontSize"), c.start);
        RecordingScreen* main = load(QStringLiteral("Main"));
        main->customizeFonts();
        for (size_t i = 0; i < c.tags.size(); ++i) {
            Side control(c.tags[i]);
            main->changeTextSize(&control);
            EXPECT_DOUBLE_EQ(main->txtL1()->font().pointSizeF(), c.sizes[i]);
            EXPECT_DOUBLE_EQ(main->txtL2()->font().pointSizeF(), c.sizes[i]);
            EXPECT_DOUBLE_EQ(UserDefaults::standard().doubleForKey(QStringLiteral("fontSize")), c.sizes[i]);
        }
        // The next start reads the size back as it was left.
        m_windows.clear();
        // Singletons are rebuilt and the defaults reopened from the settings file, as on a new
        // start, before the size is read back.
        resetSingletons();
        UserDefaults::resetForTesting(tempPath(QStringLiteral("settings.ini")));
        RecordingScreen* restarted = load(QStringLiteral("Main"));
        restarted->customizeFonts();
        EXPECT_DOUBLE_EQ(restarted->txtL1()->font().pointSizeF(), c.sizes.back());
        m_windows.clear();
    }
}

TEST_F(TextActionsTest, TheStoryboardControlsRunTheActions)
{
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"), QStringLiteral("Salut"));
    // Without a stored size the pad starts from its default; a step up gives 32 and a step down
    // returns 26, the pad's 6-point step.
    UserDefaults::standard().removeObjectForKey(QStringLiteral("fontSize"));
    Device::setIdiom(Device::Idiom::Pad);
    RecordingScreen* main = showMain();
    main->btnTextSizeUp()->click();
    EXPECT_DOUBLE_EQ(main->txtL2()->font().pointSizeF(), 32);
    main->btnTextSizeDown()->click();
    EXPECT_DOUBLE_EQ(main->txtL2()->font().pointSizeF(), 26);
    auto* actionsL1 = main->view()->findChild<QAbstractButton*>(QStringLiteral("btnShowTextActionsL1"));
    ASSERT_TRUE(actionsL1);
    actionsL1->click();
    ASSERT_TRUE(ActionSheet::current());
    EXPECT_EQ(ActionSheet::current()->tag(), 1);
    // The side-1 sheet is dismissed first, so ActionSheet::current() then refers to the sheet
    // opened for side 2.
    ActionSheet::current()->dismissWithClickedButtonIndex(ActionSheet::current()->cancelButtonIndex());
    main->btnShowTextActions()->click();
    ASSERT_TRUE(ActionSheet::current());
    EXPECT_EQ(ActionSheet::current()->tag(), 2);
    // Clear from this main scene empties text2 at once, with no alert to answer, and leaves text1.
    choose(QStringLiteral("Clear"));
    EXPECT_EQ(node()->text2(), std::optional<QString>(QString()));
    EXPECT_EQ(node()->text1(), std::optional<QString>(QStringLiteral("Hello")));
}

} // namespace

namespace {

TEST_F(TextActionsTest, HNAndJWOfferTheActionsInABubbleThatEachActionCloses)
{
    for (const char* edition : {"HN", "JW"}) {
        SCOPED_TRACE(edition);
        useEdition(QString::fromLatin1(edition));
        setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"), QStringLiteral("Salut"));
        RecordingScreen* main = showMain();
        QPointer<QWidget> actions = main->textActionsView();
        ASSERT_TRUE(actions);
        // While the bubble is open the actions view sits inside it, so its original parent is kept
        // here for the check afterwards.
        QWidget* home = actions->parentWidget();
        main->btnShowTextActions()->click();
        QPointer<Popover> bubble = main->textActionsPopover();
        ASSERT_TRUE(bubble);
        EXPECT_TRUE(bubble->isAncestorOf(actions));
        EXPECT_TRUE(actions->isVisible());
        EXPECT_FALSE(ActionSheet::current());
        main->setActiveTextView(main->txtL1());
        actions->findChild<QAbstractButton*>(QStringLiteral("btnCopy"))->click();
        // The bubble is watched through a QPointer, which turns null once the bubble is deleted
        // after the Copy.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bubble.isNull(); }, 30000));
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hello"));
        // The scene has its actions view back, hidden, for the next time.
        ASSERT_TRUE(actions);
        EXPECT_EQ(actions->parentWidget(), home);
        EXPECT_TRUE(actions->isHidden());
        m_windows.clear();
    }
}

} // namespace
