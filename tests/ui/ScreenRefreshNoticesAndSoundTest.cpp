/*
 * Drives a loaded or shown conversation screen through its refresh, speech-button, font, notice,
 * clear-confirmation and sound operations, one table of cases per behaviour, each case switching
 * the edition, device idiom or stored defaults before loading a fresh screen. A scene is loaded
 * without being shown unless appearance or a window is needed, since only the first appearance
 * fills the texts. The pair comes from the shared node manager through `setPair`, and notices land
 * in the shared notice bar, which a case dismisses before the next one runs. The last test swaps
 * in a scene with no outlets and checks that every operation still returns.
 */
#include "ScreenFixture.h"

#include "config/KLConfigurator.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/NoticeBar.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

using ScreenOpsTest = ScreenTest;

TEST_F(ScreenOpsTest, SpeechButtonsFollowTheActiveSidesCapabilities)
{
    struct Case {
        const char* l1;
        const char* l2;
        bool l2Active;
        bool listen, listenInAccessory, speak;
    };
    // Each row gives the pair, the active side and the expected listen, accessory-listen and speak
    // states; "as_IN" has no dictation, "fil_PH" no speech, and "xx_XX" is not in the catalogue,
    // so everything is off on its side.
    const Case cases[] = {
        {"en_US", "fr_FR", false, true, true, true},   {"as_IN", "fr_FR", false, false, false, true}, // no dictation
        {"fil_PH", "fr_FR", false, true, true, false}, {"en_US", "as_IN", true, false, false, true},
        {"en_US", "fr_FR", true, true, false, true},   {"en_US", "xx_XX", true, false, false, false}, // unknown code
    };
    // The editing scene carries only the accessory listen button, so this pass checks that button
    // alone.
    RecordingScreen* screen = load(QStringLiteral("Second"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.l1) + " " + c.l2 + (c.l2Active ? " L2" : " L1"));
        setPair(QString::fromLatin1(c.l1), QString::fromLatin1(c.l2));
        // The button states follow the active text view, so it is set before
        // `handleSpeechButtonsVisibility` reads it.
        screen->setActiveTextView(c.l2Active ? screen->txtL2() : screen->txtL1());
        screen->handleSpeechButtonsVisibility();
        EXPECT_EQ(screen->btnListenInAccessory()->isEnabled(), c.listenInAccessory);
    }
    RecordingScreen* main = load(QStringLiteral("Main"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.l1) + " " + c.l2 + (c.l2Active ? " L2" : " L1"));
        // Speak reads the pair's active side, here the same side as the active view, with a text on it.
        setPair(QString::fromLatin1(c.l1), QString::fromLatin1(c.l2), QStringLiteral("Hello"), QStringLiteral("Salut"));
        // Speak reads the node's active component (1 or 2), not the view, so both are set to the
        // same side to keep the case consistent.
        KLNodeManager::sharedInstance()->node()->setActiveComponent(c.l2Active ? 2 : 1);
        main->setActiveTextView(c.l2Active ? main->txtL2() : main->txtL1());
        main->handleSpeechButtonsVisibility();
        EXPECT_EQ(main->btnListen()->isEnabled(), c.listen);
        EXPECT_EQ(main->btnSpeak()->isEnabled(), c.speak);
        // The label under the speak button is expected to follow the button's state.
        EXPECT_EQ(main->lblSpeak()->isEnabled(), c.speak);
    }
}

TEST_F(ScreenOpsTest, RefreshShowsTextsFlagsNamesAndTheTranslateFlag)
{
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"), QStringLiteral("Bonjour"));
    // Showing runs appearance, which fills texts, language names and flags from the pair set just
    // before.
    RecordingScreen* main = showMain();
    EXPECT_EQ(main->txtL1()->toPlainText(), QStringLiteral("Hello"));
    EXPECT_EQ(main->txtL2()->toPlainText(), QStringLiteral("Bonjour"));
    EXPECT_EQ(main->btnL1Name()->text(), QStringLiteral("English"));
    EXPECT_EQ(main->btnL2Name()->text(), QStringLiteral("French"));
    EXPECT_FALSE(main->btnL1Flag()->icon().isNull());
    EXPECT_TRUE(main->btnCancelListening()->isHidden());
    // The translate button follows the translator's flag only when `updateUI` runs again; changing
    // the flag alone does not refresh it.
    KLTranslator::sharedInstance()->setCanPerformTranslation(false);
    main->updateUI();
    EXPECT_FALSE(main->btnTranslate()->isEnabled());
    KLTranslator::sharedInstance()->setCanPerformTranslation(true);
    main->updateUI();
    EXPECT_TRUE(main->btnTranslate()->isEnabled());

    // A flag the bundle lacks leaves the button without an image; Arabic is aligned right on its side.
    setPair(QStringLiteral("ar_SA"), QStringLiteral("xx_XX"));
    main->updateUI();
    EXPECT_TRUE(main->btnL2Flag()->icon().isNull());
    // An unknown code yields an empty language name.
    EXPECT_EQ(main->btnL2Name()->text(), QString());
    EXPECT_TRUE(main->txtL1()->document()->defaultTextOption().alignment() & Qt::AlignRight);
    EXPECT_TRUE(main->txtL2()->document()->defaultTextOption().alignment() & Qt::AlignLeft);
    KLNodeManager::sharedInstance()->node()->setCodeL2(QStringLiteral("en_US"));
    // After the swap, Arabic is on the second side, and the right alignment moves with it while
    // the other side becomes left-aligned.
    KLNodeManager::sharedInstance()->node()->swapContent();
    main->updateUI();
    EXPECT_TRUE(main->txtL1()->document()->defaultTextOption().alignment() & Qt::AlignLeft);
    EXPECT_TRUE(main->txtL2()->document()->defaultTextOption().alignment() & Qt::AlignRight);
}

TEST_F(ScreenOpsTest, FontSizesFollowTheSettingAndTheEditionDefaults)
{
    struct Case {
        const char* edition;
        bool pad;
        double fontSize; // 0: unset
        double expected;
    };
    // Each row gives the edition, idiom, stored "fontSize" (0 means unset) and expected point
    // size; DM on a phone ignores a stored 11.5 and uses its default 16 but takes 12, while on a
    // pad a stored 40 is used as is.
    const Case cases[] = {
        {"DM", false, 0, 16}, {"DM", false, 11.5, 16}, {"DM", false, 12, 12}, {"DM", true, 0, 26}, {"DM", true, 40, 40},
        {"QX", false, 0, 22}, {"QX", true, 0, 30},     {"WF", false, 0, 23},  {"WF", true, 0, 32}, {"HN", false, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + (c.pad ? " pad " : " phone ") + std::to_string(c.fontSize));
        useEdition(QString::fromLatin1(c.edition));
        Device::setIdiom(c.pad ? Device::Idiom::Pad : Device::Idiom::Phone);
        // Defaults persist between cases, so the key is removed first and set only when the case
        // has a size.
        UserDefaults::standard().removeObjectForKey(QStringLiteral("fontSize"));
        if (c.fontSize > 0)
            UserDefaults::standard().setDouble(QStringLiteral("fontSize"), c.fontSize);
        RecordingScreen* screen = load(QStringLiteral("Main"));
        // The family is read before `customizeFonts`, so the check below shows that only the size
        // changes and both views keep one family.
        const QString family = screen->activeTextView()->font().family();
        screen->customizeFonts();
        EXPECT_DOUBLE_EQ(screen->txtL1()->font().pointSizeF(), c.expected);
        EXPECT_DOUBLE_EQ(screen->txtL2()->font().pointSizeF(), c.expected);
        EXPECT_EQ(screen->txtL2()->font().family(), family);
        // The setting is read, not rewritten: a stored 11.5 stays stored even though it is not
        // used.
        EXPECT_EQ(UserDefaults::standard().hasKey(QStringLiteral("fontSize")), c.fontSize > 0);
    }
}

TEST_F(ScreenOpsTest, FontSettingsOfYDAndZE)
{
    struct Case {
        const char* edition;
        int textSize, textFont;
        const char* bold;
        bool pad;
        const char* font;
        double size;
    };
    // ZE and YD read "textSize", "textFont" and "boldText"; unset values give HelveticaNeue-Light,
    // and YD's out-of-range font index -2 falls back to the same default.
    const Case cases[] = {
        {"ZE", 2, 4, "YES", false, "TimesNewRomanPS-BoldMT", 16}, {"ZE", 0, 0, "", true, "HelveticaNeue-Light", 33},
        {"YD", 0, 0, "", false, "HelveticaNeue-Light", 16},       {"YD", 1, 4, "NO", true, "ArialMT", 20},
        {"YD", 3, 9, "YES", false, "HelveticaNeue-Bold", 32},     {"YD", 3, -2, "", true, "HelveticaNeue-Light", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + c.font);
        useEdition(QString::fromLatin1(c.edition));
        Device::setIdiom(c.pad ? Device::Idiom::Pad : Device::Idiom::Phone);
        UserDefaults& defaults = UserDefaults::standard();
        defaults.removeObjectForKey(QStringLiteral("textSize"));
        defaults.removeObjectForKey(QStringLiteral("textFont"));
        // A zero in the table means the key stays absent, which differs from storing zero.
        if (c.textSize)
            defaults.setInteger(QStringLiteral("textSize"), c.textSize);
        if (c.textFont)
            defaults.setInteger(QStringLiteral("textFont"), c.textFont);
        // "boldText" is always stored, even as an empty string, so the rows with "" test a value
        // that is present but neither "YES" nor "NO".
        defaults.setObject(QStringLiteral("boldText"), QString::fromLatin1(c.bold));
        RecordingScreen* screen = load(QStringLiteral("Main"));
        EXPECT_EQ(screen->getFontName().value_or(QString()), QString::fromLatin1(c.font));
        // The font name is available right after load, but the size is expected only after
        // `updateUI` applies it.
        screen->updateUI();
        EXPECT_DOUBLE_EQ(screen->txtL1()->font().pointSizeF(), c.size);
    }
    useEdition(QStringLiteral("DM"));
    // DM has no configurable font, so no name is returned at all.
    EXPECT_FALSE(load(QStringLiteral("Main"))->getFontName().has_value());
}

TEST_F(ScreenOpsTest, NoticesGoWhereTheEditionShowsThem)
{
    struct Case {
        const char* edition;
        const char* key;
        const char* bar;      // the notice bar's text, "" when none shows
        const char* barStyle; // its style
        const char* translateTitle;
        const char* label;
        const char* listenTitle;
    };
    // A row gives where a notice shows per edition: the shared bar's text and style, the translate
    // button's title, the accessory label, and the listen button's title (null means not checked).
    const Case cases[] = {
        {"DM", "Translating", "", "", "Translating…", "", nullptr},
        {"DM", "Connecting", "Connecting…", "", "Translate", "", nullptr},
        {"ZE", "Translating", "", "", "Translate", "", nullptr},
        {"ZE", "Listening", "Listening…", "whiteOnOrange", "Translate", "", nullptr},
        {"JW", "Listening", "", "", "Translate", "Listening…", nullptr},
        {"YD", "Processing", "", "", "", "Processing…", "Processing…"},
        {"QX", "Listening", "", "", "Translate", "", nullptr},
        {"GZ", "Done", "", "", "Translate", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + c.key);
        useEdition(QString::fromLatin1(c.edition));
        RecordingScreen* screen = load(QStringLiteral("Second"));
        // Styles are registered before the notice so the bar can look up its named style.
        screen->statusBarNotificationStyles();
        screen->showNotificationWithMessage(QString::fromLatin1(c.key));
        EXPECT_EQ(NoticeBar::shared().text(), QString::fromUtf8(c.bar));
        // The style is checked only when a bar text is expected, because the bar has no current
        // style otherwise.
        if (*c.bar)
            EXPECT_EQ(NoticeBar::shared().currentStyle().name, QString::fromLatin1(c.barStyle));
        EXPECT_EQ(screen->lblNotificationInAccessory()->text(), QString::fromUtf8(c.label));
        RecordingScreen* main = load(QStringLiteral("Main"));
        main->showNotificationWithMessage(QString::fromLatin1(c.key));
        // YD's row leaves the translate title empty, so it is not compared.
        if (QString::fromLatin1(c.edition) != QLatin1String("YD"))
            EXPECT_EQ(main->btnTranslate()->text(), QString::fromUtf8(c.translateTitle));
        if (c.listenTitle)
            EXPECT_EQ(main->btnListen()->text(), QString::fromUtf8(c.listenTitle));
        main->dismissNotification();
        screen->dismissNotification();
        // Edition ZE leaves its notice to the listening callbacks, which dismiss it themselves.
        EXPECT_EQ(NoticeBar::shared().isShowing(), QByteArray(c.edition) == "ZE" && *c.bar);
        if (QString::fromLatin1(c.edition) == QLatin1String("DM"))
            EXPECT_EQ(main->btnTranslate()->text(), QStringLiteral("Translate"));
        if (c.listenTitle)
            EXPECT_EQ(main->btnListen()->text(), QStringLiteral("Start"));
        // The bar is shared across screens and cases, so it is cleared here to keep the next case
        // independent.
        NoticeBar::shared().dismiss();
    }
}

TEST_F(ScreenOpsTest, DoneShowsInTheCopiedSidesColourAndGoesAfterOneSecond)
{
    for (const char* edition : {"DM", "ZE"}) {
        SCOPED_TRACE(edition);
        useEdition(QString::fromLatin1(edition));
        RecordingScreen* main = showMain();
        // DM takes the passed green for its "SBStyle2" bar, while ZE uses its own fixed
        // "whiteOnGreen" with pure green, as the checks below expect.
        main->statusBarNotificationStyles(QColor(90, 183, 0));
        QElapsedTimer shown;
        shown.start();
        main->showNotificationWithMessage(QStringLiteral("Done"));
        EXPECT_EQ(NoticeBar::shared().text(), QStringLiteral("Done"));
        const NoticeStyle style = NoticeBar::shared().currentStyle();
        EXPECT_EQ(style.name, QString::fromLatin1(QByteArray(edition) == "DM" ? "SBStyle2" : "whiteOnGreen"));
        EXPECT_EQ(style.barColor, QByteArray(edition) == "DM" ? QColor(90, 183, 0) : QColor::fromRgbF(0, 1, 0));
        // Gone once its second is up, not before: a busy machine may only be late. Its timer may run out up to
        // 5 % early.
        EXPECT_TRUE(QTest::qWaitFor([] { return !NoticeBar::shared().isShowing(); }, 30000));
        // 950 ms is one second less 5 %, the earliest the timer may fire.
        EXPECT_GE(shown.elapsed(), 950);
        // Dropping the window destroys this edition's screen before the next edition loads.
        m_windows.clear();
    }
}

TEST_F(ScreenOpsTest, ClearAsksFirstInDMAndZEOnly)
{
    struct Case {
        const char* edition;
        const char* press; // a button title, or the key "Return" or "Escape"
        bool cleared;
    };
    // Return and Escape keep the text: clearing takes a deliberate OK.
    const Case cases[] = {{"DM", "Cancel", false}, {"DM", "OK", true}, {"DM", "Return", false},
                          {"DM", "Escape", false}, {"ZE", "OK", true}, {"ZE", "Return", false},
                          {"JW", "OK", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + c.press);
        useEdition(QString::fromLatin1(c.edition));
        setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"), QStringLiteral("Bonjour"));
        RecordingScreen* main = showMain();
        // Recorded calls from loading and appearance are cleared so only calls made by the clear
        // show up.
        main->calls.clear();
        main->setActiveTextView(main->txtL1());
        main->alertWithMessage(QStringLiteral("ClearTextConfirmation"),
                               KLConfigurator::sharedInstance()->localize(QStringLiteral("Clear")));
        // The box is looked up as a child of the screen's view; finding it here means
        // `alertWithMessage` did not block until it closed.
        auto* alert = main->view()->findChild<QMessageBox*>();
        ASSERT_TRUE(alert); // shown, and the call has returned
        EXPECT_EQ(alert->text(), QStringLiteral("Clear"));
        EXPECT_EQ(alert->informativeText(), QStringLiteral("Clear this text?"));
        const QList<QAbstractButton*> buttons = alert->buttons();
        const bool confirms = QByteArray(c.edition) != "JW";
        // Two buttons mean a confirmation; JW's single button is only an acknowledgement.
        ASSERT_EQ(buttons.size(), confirms ? 2 : 1);
        const QLatin1String press(c.press);
        if (press == QLatin1String("Return") || press == QLatin1String("Escape")) {
            // Where the user's key goes: the button that has the focus.
            QWidget* focused = alert->focusWidget() ? alert->focusWidget() : alert;
            QTest::keyClick(focused, press == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
        } else {
            QAbstractButton* pressed = nullptr;
            for (QAbstractButton* b : buttons)
                if (b->text() == press)
                    pressed = b;
            ASSERT_TRUE(pressed);
            pressed->click();
        }
        EXPECT_EQ(main->txtL1()->toPlainText().isEmpty(), c.cleared);
        // DM clears by starting a new node, recorded as `prepareForNewNode`; ZE clears without it.
        EXPECT_EQ(main->names().contains(QStringLiteral("prepareForNewNode")),
                  c.cleared && QByteArray(c.edition) == "DM");
        if (QByteArray(c.edition) == "ZE")
            EXPECT_EQ(KLNodeManager::sharedInstance()->node()->text1(),
                      std::optional<QString>(c.cleared ? QString("") : QString("Hello")));
        m_windows.clear();
    }
}

TEST_F(ScreenOpsTest, ButtonSoundPlaysOnlyWithSoundEffectsOn)
{
    RecordingScreen* screen = load(QStringLiteral("Main"));
    UserDefaults::standard().setBool(QStringLiteral("soundEffects"), false);
    screen->playSoundEffect(QStringLiteral("buttonPress"));
    // With sound effects off, no player is created at all.
    EXPECT_EQ(screen->player(), nullptr);
    UserDefaults::standard().setBool(QStringLiteral("soundEffects"), true);
    screen->playSoundEffect(QStringLiteral("buttonPress"));
    ASSERT_NE(screen->player(), nullptr);
    EXPECT_TRUE(screen->player()->filePath().endsWith(QStringLiteral("sounds/buttonPress.mp3")));
    EXPECT_TRUE(screen->player()->hasStarted());
    // An unknown sound name leaves no player behind, even after a previous sound was played.
    screen->playSoundEffect(QStringLiteral("noSuchSound"));
    EXPECT_EQ(screen->player(), nullptr);
}

TEST_F(ScreenOpsTest, AScreenWithoutOutletsDoesNothingOnEveryOperation)
{
    // A scene whose only widget is a root tagged 1 and marked `KLViewController`, so every outlet
    // is null.
    const QByteArray bare = R"(<?xml version="1.0" encoding="UTF-8"?><ui version="4.0"><class>Main</class>
<widget class="QWidget" name="Main"><property name="tag" stdset="0"><number>1</number></property>
<property name="customClass" stdset="0"><string>KLViewController</string></property></widget></ui>)";
    for (const char* edition : {"DM", "QX", "HN", "JW", "GZ", "WF", "PY", "YD", "ZE"}) {
        SCOPED_TRACE(edition);
        // Both the phone and pad Main files are replaced so the bare scene loads on either idiom.
        useEdition(QString::fromLatin1(edition), {{QStringLiteral("storyboards/Dragoman/Main.ui"), bare},
                                                  {QStringLiteral("storyboards/Dragoman/Main~pad.ui"), bare}});
        RecordingScreen* screen = showMain();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->txtL1(), nullptr);
        // Each call below passes when it returns: null outlets, null views and empty keys must all
        // be tolerated.
        screen->updateUI();
        screen->localizeControls();
        screen->customizeFonts();
        screen->updateFontAndSizeForTxtL1L2();
        screen->segmentedControlCustomization();
        screen->textAlignmentForArabic();
        screen->tintApplicationWithColor(Qt::red);
        screen->tintImageOfView(nullptr, Qt::red);
        screen->setImage(QStringLiteral("Play"), screen->btnSpeak(), true, false);
        screen->setImage(QStringLiteral("Play"), nullptr, false, true);
        screen->showWithAnimation(nullptr, 0.2);
        screen->hideWithAnimation(nullptr, 0.2);
        screen->setLanguageImageButton(nullptr, nullptr, nullptr);
        screen->statusBarNotificationStyles(Qt::blue);
        for (const char* key : {"Translating", "Done", "Listening", " ", ""})
            screen->showNotificationWithMessage(QString::fromLatin1(key));
        screen->dismissNotification();
        screen->alertView(nullptr, 1);
        screen->alertView(nullptr, 0);
        screen->checkNetworkStatus();
        screen->playSoundEffect(QStringLiteral("buttonPress"));
        screen->showAlert();
        StoryboardSegue segue{QStringLiteral("Second"), screen, nullptr, QStringLiteral("modal"),
                              QStringLiteral("Second")};
        screen->prepareForSegue(segue, nullptr);
        // Lets any work queued by `prepareForSegue` run while this screen still exists.
        QTest::qWait(50);
        screen->alertWithMessage(QStringLiteral("NoInternetDetail"), QStringLiteral("Error"));
        // Closing the boxes ends any modal wait so the window can be destroyed.
        for (QMessageBox* box : screen->view()->findChildren<QMessageBox*>())
            box->done(0);
        NoticeBar::shared().dismiss();
        m_windows.clear();
    }
}

}
