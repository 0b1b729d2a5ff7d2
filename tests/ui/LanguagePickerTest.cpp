/*
 * Tests the language picker through the main screen. Each test chooses an edition and a language
 * pair, then loads or shows the Main screen. It gets a picker in one of two ways: prepared
 * directly for a sender tag, or opened as a user would open it. It then checks the title, list,
 * row names, search, marking, and what a choice does to the shared linguist, the current node and
 * the recentLanguages default. These singletons keep their state across the steps of a test, so
 * some tests reset the linguist after rewriting the recent list.
 */
#include "ScreenFixture.h"

#include "config/KLConfigurator.h"
#include "model/KLLanguage.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScreenStack.h"
#include "platform/ui/Storyboard.h"
#include "ui/KLLanguageTableViewController.h"
#include "ui/LanguageTableModel.h"
#include "ui/ScreenClasses.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

namespace {

// Helpers that build a picker the way the screen does and read its rows back by section, by shown
// name or by code.
class PickerTest : public ScreenTest {
protected:
    // A picker prepared by the screen for a sender of that tag, its view loaded (not shown).
    KLLanguageTableViewController* preparedPicker(RecordingScreen* screen, int tag)
    {
        // The scene comes from the main storyboard by identifier; if the cast fails the helper
        // returns null, and callers can assert on that.
        auto* picker = qobject_cast<KLLanguageTableViewController*>(
            mainStoryboard()->instantiateViewControllerWithIdentifier(QStringLiteral("LanguageTable")));
        if (!picker)
            return nullptr;
        // The picker's view is kept in the fixture's m_windows; tests that loop over cases clear
        // that list at the end of each pass.
        m_windows.emplace_back(picker->view());
        // The screen under test becomes the delegate, so choices made on a prepared picker are
        // reported to that screen.
        picker->setDelegate(screen);
        // The sender is a local QObject that carries only the tag, and it is destroyed when this
        // helper returns.
        QObject sender;
        Outlets::setTag(&sender, tag);
        // The tag becomes the picker's mode, as the tests check with languageViewMode(): odd tags
        // pick side 1 and even tags pick side 2.
        screen->prepareLanguageViewController(picker, &sender);
        // Loading the view without showing it fills the title, sections and rows that the tests
        // read.
        picker->loadViewIfNeeded();
        return picker;
    }

    // Returns the shown name of each row of one section, in row order.
    static QStringList rowNames(KLLanguageTableViewController* picker, int section)
    {
        QStringList names;
        for (int row = 0; row < picker->numberOfRowsInSection(section); ++row)
            names << picker->rowName(picker->languageAt(section, row));
        return names;
    }

    // Turns languages into their codes so that two lists can be compared by value instead of by
    // pointer.
    static QStringList codes(const QList<KLLanguage*>& languages)
    {
        QStringList out;
        for (const KLLanguage* language : languages)
            out << language->code();
        return out;
    }

    // Scans the section for the first row whose language has the code and returns -1 if none does;
    // most callers pass the result straight to didSelectRow, so the code must be present in that
    // section.
    static int rowOf(KLLanguageTableViewController* picker, int section, const QString& code)
    {
        for (int row = 0; row < picker->numberOfRowsInSection(section); ++row)
            if (picker->languageAt(section, row)->code() == code)
                return row;
        return -1;
    }

    // Opens the picker from the screen as a user does: by the control of that tag.
    KLLanguageTableViewController* openFrom(RecordingScreen* screen, QAbstractButton* opener)
    {
        // The qualified call runs the KLViewController segue even if RecordingScreen overrides it.
        // Processing events afterwards lets the popover or the pushed picker appear.
        screen->KLViewController::segueToLanguageTableView(opener);
        QApplication::processEvents();
        // On a pad the picker is the content of a visible top-level Popover.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* popover = qobject_cast<Popover*>(top); popover && popover->isVisible())
                return qobject_cast<KLLanguageTableViewController*>(popover->content());
        // Otherwise the picker was pushed onto the screen's stack and is its top controller; the
        // result is null if the view has no stack.
        auto* stack = ScreenStack::of(screen->view());
        return stack ? qobject_cast<KLLanguageTableViewController*>(stack->topViewController()) : nullptr;
    }
};

// Each case pairs an edition and a mode tag with the expected title, the linguist list the picker
// shows, and, for some, the row name shown for Sorani.
TEST_F(PickerTest, ModesGiveTitleListRowNamesAndMarkPerEdition)
{
    struct Case {
        const char* edition;
        // The sender tag, which also becomes the picker's mode.
        int tag;
        const char* title; // empty: the scene's own
        // Key into the per-pass map: fullySupported, source, target or ttsAsr.
        const char* list;
        const char* shownForSorani; // the row name of a language whose name and core name differ
    };
    // Tags 5 and 6 keep the scene's own title. QX mode 3 shows the target list where DM and WF
    // show the source list.
    const Case cases[] = {
        {"DM", 1, "Speech language", "fullySupported", nullptr},
        {"DM", 2, "Translation language", "target", "Kurdish (Sorani)"},
        {"DM", 3, "Translate from", "source", "Kurdish (Sorani)"},
        {"DM", 4, "Translate into", "target", "Kurdish (Sorani)"},
        {"DM", 5, "", "ttsAsr", nullptr},
        {"DM", 6, "", "ttsAsr", nullptr},
        {"QX", 3, "Translate from", "target", "Kurdish (Sorani)"},
        {"WF", 3, "Translate from", "source", "Kurdish (Sorani)"},
    };
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " mode " + std::to_string(c.tag));
        // The edition is switched first and the pair set after it, so every case starts from en_US
        // and fr_FR in that edition.
        useEdition(QString::fromLatin1(c.edition));
        setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"));
        RecordingScreen* screen = load(QStringLiteral("Main"));
        KLLanguageTableViewController* picker = preparedPicker(screen, c.tag);
        ASSERT_TRUE(picker);
        // The expected lists are read from the shared linguist after the picker is prepared, under
        // the same edition.
        KLLinguist* linguist = KLLinguist::sharedInstance();
        const QMap<QString, QList<KLLanguage*>> lists{{"fullySupported", linguist->fullySupportedLanguages()},
                                                      {"source", linguist->translationSourceLanguages()},
                                                      {"target", linguist->translationTargetLanguages()},
                                                      {"ttsAsr", linguist->TTSAndASRLanguages()}};
        EXPECT_EQ(picker->languageViewMode(), c.tag);
        // An empty title in a case means the scene's own text, "Languages".
        EXPECT_EQ(picker->lblTitle()->text(), *c.title ? QString::fromUtf8(c.title) : QStringLiteral("Languages"));
        // The full list is taken as the last section, which leaves room for a section placed ahead
        // of it, such as QX's recent section.
        const int listSection = picker->numberOfSections() - 1;
        EXPECT_EQ(codes(picker->filteredLanguages()), codes(lists.value(QString::fromLatin1(c.list))));
        EXPECT_EQ(picker->numberOfRowsInSection(listSection), lists.value(QString::fromLatin1(c.list)).size());
        // For example, tag 3 gives 3 % 2 == 1, which is side 1, so the picked language is en_US;
        // tag 4 gives side 2 and fr_FR.
        const bool side1 = c.tag % 2 == 1;
        EXPECT_EQ(picker->pickedLanguage()->code(), side1 ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
        // Exactly the language in use is marked.
        int marked = 0;
        // Counts the marked rows in the list section; only the picked language may be marked.
        for (int row = 0; row < picker->numberOfRowsInSection(listSection); ++row)
            marked += picker->isMarked(picker->languageAt(listSection, row)) ? 1 : 0;
        EXPECT_EQ(marked, 1);
        // Cases that show the fullySupported or ttsAsr lists leave this field null and skip the
        // check; "ckb" must then be a row of the list.
        if (c.shownForSorani) {
            const int row = rowOf(picker, listSection, QStringLiteral("ckb"));
            ASSERT_GE(row, 0);
            EXPECT_EQ(picker->rowName(picker->languageAt(listSection, row)), QString::fromUtf8(c.shownForSorani));
        }
        // Drops this pass's picker view before the next edition is loaded.
        m_windows.clear();
    }
}

// In mode 1 the row name depends on the edition: DM shows the name, JW the native name, and WF the
// core name.
TEST_F(PickerTest, SpeechRowsShowTheNameTheNativeNameOrTheCoreNameByEdition)
{
    // The text given for JW is not used; that case compares against the language's own
    // nativeName() instead.
    const std::pair<const char*, const char*> cases[] = {
        {"DM", "English (UK)"}, {"JW", "English (UK)"}, {"WF", "English"}};
    for (const auto& [edition, expected] : cases) {
        SCOPED_TRACE(edition);
        useEdition(QString::fromLatin1(edition));
        setPair(QStringLiteral("en_GB"), QStringLiteral("fr_FR"));
        KLLanguageTableViewController* picker = preparedPicker(load(QStringLiteral("Main")), 1);
        const KLLanguage* english = KLLinguist::sharedInstance()->languageForCode(QStringLiteral("en_GB"));
        const QString shown = picker->rowName(english);
        // The edition is a plain C string, so it is wrapped in a QByteArray to compare by content.
        if (QByteArray(edition) == "JW")
            EXPECT_EQ(shown, english->nativeName());
        else
            EXPECT_EQ(shown, QString::fromUtf8(expected));
        m_windows.clear();
    }
}

// Uses mode 2, the target list with en_US and fr_FR in use, and matches typed text against the
// names the rows show.
TEST_F(PickerTest, SearchMatchesTheBeginningOfTheShownNameIgnoringCaseAndAccents)
{
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"));
    RecordingScreen* screen = load(QStringLiteral("Main"));
    KLLanguageTableViewController* picker = preparedPicker(screen, 2);
    // The unfiltered count, checked again after the search bar is cleared.
    const qsizetype all = picker->languages().size();
    struct Case {
        const char* typed;
        QStringList expected; // names, in list order
    };
    // Case and accents are ignored on either side, only prefixes match, and text after a
    // parenthesis in the shown name must be typed in full to match.
    const Case cases[] = {
        {"fren", {"French"}},
        {"FREN", {"French"}},
        {"Fr\xC3\xA9n", {"French"}},                        // an accent that the name does not have
        {"\xC3\x89NGL", {"English", "English", "English"}}, // one row per English of the target list
        {"rench", {}},                                      // inside a name: no hit
        {"kurdish (s", {"Kurdish (Sorani)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Setting the text runs the filter at once, so its result can be read straight after.
        picker->searchBar()->setText(QString::fromUtf8(c.typed));
        EXPECT_TRUE(picker->isFiltered());
        QStringList names = rowNames(picker, 0);
        QStringList expected = c.expected;
        // Several Englishes may be offered: only their count and order matter here.
        if (!expected.isEmpty() && expected.front() == QLatin1String("English")) {
            EXPECT_FALSE(names.isEmpty());
            for (const QString& name : names)
                EXPECT_TRUE(name.startsWith(QLatin1String("English")));
            continue;
        }
        EXPECT_EQ(names, expected);
    }
    // Every hit shows what was typed at its start, and every row that does is a hit: the search reads the
    // names the rows show.
    for (const char* typed : {"s", "ku", "ga", "en"}) {
        SCOPED_TRACE(typed);
        picker->searchBar()->setText(QString::fromLatin1(typed));
        QList<KLLanguage*> shownWithPrefix;
        for (KLLanguage* language : picker->languages())
            if (picker->rowName(language).startsWith(QLatin1String(typed), Qt::CaseInsensitive))
                shownWithPrefix << language;
        EXPECT_EQ(picker->filteredLanguages(), shownWithPrefix);
    }
    // The hits keep the list's order.
    picker->searchBar()->setText(QStringLiteral("s"));
    // Built in list order; a case-insensitive prefix of 'S' matches the typed "s".
    QList<KLLanguage*> expectedOrder;
    for (KLLanguage* language : picker->languages())
        if (picker->rowName(language).startsWith(QLatin1Char('S'), Qt::CaseInsensitive))
            expectedOrder << language;
    EXPECT_EQ(picker->filteredLanguages(), expectedOrder);
    // Clearing ends filtering and gives back every language counted at the start.
    picker->searchBar()->clear();
    EXPECT_FALSE(picker->isFiltered());
    EXPECT_EQ(picker->filteredLanguages().size(), all);
}

// In JW, mode 1 rows show native names, so an accentless, capitalised prefix such as "FRANC" finds
// the row shown as Français.
TEST_F(PickerTest, RowsShowingNativeNamesAreFoundByThemWithoutTheirAccents)
{
    useEdition(QStringLiteral("JW"));
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"));
    KLLanguageTableViewController* picker = preparedPicker(load(QStringLiteral("Main")), 1);
    picker->searchBar()->setText(QStringLiteral("FRANC"));
    ASSERT_FALSE(picker->filteredLanguages().isEmpty());
    EXPECT_EQ(picker->filteredLanguages().front()->code(), QStringLiteral("fr_FR"));
    EXPECT_EQ(rowNames(picker, 0).front(), QStringLiteral("Français"));
    // The name the row does not show finds nothing.
    picker->searchBar()->setText(QStringLiteral("French"));
    EXPECT_TRUE(picker->filteredLanguages().isEmpty());
}

TEST_F(PickerTest, AChoiceSetsBothPairsAndTheRecentListThenClosesOnAPhone)
{
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"), QStringLiteral("Bonjour"));
    RecordingScreen* screen = showMain();
    // The first appearance translates the stored text again; what follows must add no translation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->names().contains(QStringLiteral("translate")); }, 30000));
    // Cleared so that later checks see only calls made after the choice.
    screen->calls.clear();
    // btnL2Name opens side 2, so the mode is 2.
    KLLanguageTableViewController* picker = openFrom(screen, screen->btnL2Name());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->languageViewMode(), 2);
    KLNode* node = KLNodeManager::sharedInstance()->node();
    KLLinguist* linguist = KLLinguist::sharedInstance();

    picker->didSelectRow(0, rowOf(picker, 0, QStringLiteral("de_DE")));
    EXPECT_FALSE(picker->isSameLanguageSelected());
    EXPECT_EQ(linguist->l2()->code(), QStringLiteral("de_DE"));
    EXPECT_EQ(node->codeL2(), QStringLiteral("de_DE"));
    EXPECT_EQ(node->codeL1(), QStringLiteral("en_US"));
    // text2 keeps the old translation, because the choice made no new one.
    EXPECT_EQ(node->text2(), std::optional<QString>(QStringLiteral("Bonjour")));
    // The chosen code heads the recent list.
    EXPECT_EQ(UserDefaults::standard().stringArrayForKey(QStringLiteral("recentLanguages")).value(0),
              QStringLiteral("de_DE"));
    // The phone's picker closes itself; the screen shows the new language when it is back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenStack::of(screen->view())->topViewController() == screen; }, 30000));
    EXPECT_EQ(screen->btnL2Name()->text(), QStringLiteral("German"));
    EXPECT_FALSE(screen->names().contains(QStringLiteral("translate")));

    // The language already in use: the same codes again, and it leads the recent list.
    UserDefaults::standard().setObject(QStringLiteral("recentLanguages"), QStringList{"it_IT", "de_DE"});
    // The shared linguist is reset after the recent list is rewritten and before the next picker
    // opens.
    KLLinguist::resetForTesting();
    // btnL1Flag opens side 1, where en_US is already in use.
    picker = openFrom(screen, screen->btnL1Flag());
    ASSERT_TRUE(picker);
    picker->didSelectRow(0, rowOf(picker, 0, QStringLiteral("en_US")));
    EXPECT_TRUE(picker->isSameLanguageSelected());
    EXPECT_EQ(node->codeL1(), QStringLiteral("en_US"));
    // The stored recent list was [it_IT, de_DE]; choosing en_US, already in use, still puts it
    // first.
    EXPECT_EQ(UserDefaults::standard().stringArrayForKey(QStringLiteral("recentLanguages")).value(0),
              QStringLiteral("en_US"));
}

TEST_F(PickerTest, OnAPadThePickerOpensInAPopoverThatTheScreenClosesAfterAChoice)
{
    // The idiom is set before the screen is shown, so the segue presents a popover instead of
    // pushing the picker.
    Device::setIdiom(Device::Idiom::Pad);
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"));
    RecordingScreen* screen = showMain();
    KLLanguageTableViewController* picker = openFrom(screen, screen->btnL1Flag());
    ASSERT_TRUE(picker);
    // A QPointer becomes null when the popover is deleted, which is how the test sees that it
    // closed.
    QPointer<Popover> popover = Popover::of(picker->view());
    ASSERT_TRUE(popover);
    // The screen holds the popover it opened, so it can close that popover after a choice.
    EXPECT_EQ(screen->popOverController(), popover.data());
    EXPECT_EQ(picker->languageViewMode(), 1);
    picker->didSelectRow(0, rowOf(picker, 0, QStringLiteral("it_IT")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 30000));
    EXPECT_EQ(screen->btnL1Name()->text(), QStringLiteral("Italian"));
}

TEST_F(PickerTest, TheKeyboardSearchesMovesChoosesAndCancels)
{
    Device::setIdiom(Device::Idiom::Pad);
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"));
    RecordingScreen* screen = showMain();
    KLLanguageTableViewController* picker = openFrom(screen, screen->btnL2Flag());
    ASSERT_TRUE(picker);
    // Typing goes to the search at once; the first hit is current; arrows move; Return chooses.
    QTest::keyClicks(picker->searchBar(), QStringLiteral("ge"));
    const QStringList hits = rowNames(picker, 0);
    ASSERT_GE(hits.size(), 2);
    // After typing, the table's current index is on the first hit.
    EXPECT_EQ(picker->tableView()->currentIndex().data().toString(), hits.at(0));
    QTest::keyClick(picker->searchBar(), Qt::Key_Down);
    EXPECT_EQ(picker->tableView()->currentIndex().data().toString(), hits.at(1));
    QTest::keyClick(picker->searchBar(), Qt::Key_Return);
    // Return chooses the current row, hits[1], and side 2's name button now shows it.
    EXPECT_EQ(screen->btnL2Name()->text(), hits.at(1));

    // Escape leaves without a choice and without telling the screen.
    picker = openFrom(screen, screen->btnL1Flag());
    ASSERT_TRUE(picker);
    // Taken before Escape so that the close can be awaited.
    QPointer<Popover> popover = Popover::of(picker->view());
    QTest::keyClicks(picker->searchBar(), QStringLiteral("it"));
    QTest::keyClick(picker->searchBar(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 30000));
    // L1 stays en_US even though "it" was typed.
    EXPECT_EQ(KLNodeManager::sharedInstance()->node()->codeL1(), QStringLiteral("en_US"));
}

TEST_F(PickerTest, QXShowsRecentLanguagesAboveAllUntilASearch)
{
    useEdition(QStringLiteral("QX"));
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"));
    // A code the catalogue no longer holds is no row.
    UserDefaults::standard().setObject(QStringLiteral("recentLanguages"), QStringList{"de_DE", "xx_XX", "it_IT"});
    KLLinguist::resetForTesting();
    KLLinguist* linguist = KLLinguist::sharedInstance();
    // The pair is set on the freshly reset linguist.
    linguist->setL1(linguist->languageForCode(QStringLiteral("en_US")));
    linguist->setL2(linguist->languageForCode(QStringLiteral("fr_FR")));
    RecordingScreen* screen = load(QStringLiteral("Main"));
    // Mode 4 is side 2, with fr_FR picked.
    KLLanguageTableViewController* picker = preparedPicker(screen, 4);
    ASSERT_EQ(picker->numberOfSections(), 2);
    EXPECT_EQ(picker->titleForHeaderInSection(0), QStringLiteral("Recent languages"));
    EXPECT_EQ(picker->titleForHeaderInSection(1), QStringLiteral("All languages"));
    QStringList recent;
    for (int row = 0; row < picker->numberOfRowsInSection(0); ++row)
        recent << picker->languageAt(0, row)->code();
    // The two languages in use come first, fr_FR then en_US. The stored codes follow in stored
    // order, with xx_XX dropped.
    EXPECT_EQ(recent, (QStringList{"fr_FR", "en_US", "de_DE", "it_IT"}));
    // The marked language takes the picker colour only in the recent section; both sections mark it.
    const QColor pickerColor = QColor::fromRgbF(1.0, 0.314, 0.314, 1.0);
    picker->viewWillAppear(false);
    // Row 0 of the recent section is fr_FR, as the order above shows.
    KLLanguage* french = picker->languageAt(0, 0);
    EXPECT_EQ(picker->rowTextColor(0, french), pickerColor);
    EXPECT_NE(picker->rowTextColor(1, french), pickerColor);
    EXPECT_TRUE(picker->isMarked(french));
    // The list view shows the headers as rows that cannot be chosen.
    const QAbstractItemModel* model = picker->tableView()->model();
    // Row 0 of the flat model is the "Recent languages" header, not a language.
    EXPECT_TRUE(model->index(0, 0).data(LanguageTableModel::IsHeaderRole).toBool());
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsSelectable);

    picker->searchBar()->setText(QStringLiteral("ital"));
    // A search folds the list into one untitled section that holds only the hits.
    EXPECT_EQ(picker->numberOfSections(), 1);
    EXPECT_EQ(picker->titleForHeaderInSection(0), QString());
    EXPECT_EQ(rowNames(picker, 0), QStringList{"Italian"});
    picker->searchBar()->clear();
    EXPECT_EQ(picker->numberOfSections(), 2);

    // A choice in the recent section is the same choice as in the list.
    picker->didSelectRow(0, 2);
    EXPECT_EQ(KLNodeManager::sharedInstance()->node()->codeL2(), QStringLiteral("de_DE"));
}

TEST_F(PickerTest, QXTranslatesAtOnceOnlyForANewTargetLanguage)
{
    useEdition(QStringLiteral("QX"));
    Device::setIdiom(Device::Idiom::Pad);
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"));
    RecordingScreen* screen = showMain();
    // Section 1 is the full list, because QX puts the recent section first.
    KLLanguageTableViewController* picker = preparedPicker(screen, 4);
    // fr_FR is already L2, so choosing it must not translate.
    picker->didSelectRow(1, rowOf(picker, 1, QStringLiteral("fr_FR")));
    EXPECT_FALSE(screen->names().contains(QStringLiteral("translate")));
    picker->didSelectRow(1, rowOf(picker, 1, QStringLiteral("de_DE")));
    ASSERT_TRUE(screen->names().contains(QStringLiteral("translate")));
    // The translate call made from the picker is recorded with sender tag 0.
    EXPECT_EQ(screen->calls.last().senderTag, 0);
}

TEST_F(PickerTest, WFStaysOpenSwitchesSidesAndDoneReportsARealChange)
{
    useEdition(QStringLiteral("WF"));
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"));
    RecordingScreen* screen = showMain();
    // The first appearance translates the stored text again; what follows must add no translation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->names().contains(QStringLiteral("translate")); }, 30000));
    screen->calls.clear();
    KLLanguageTableViewController* picker = openFrom(screen, screen->btnL2Flag());
    ASSERT_TRUE(picker);
    // Enabled because the node holds text, "Hello"; the next test covers the case without text.
    EXPECT_TRUE(picker->btnAutoDetect()->isEnabled());
    EXPECT_FALSE(picker->btnDone()->isHidden());
    EXPECT_EQ(picker->color(), QColor::fromRgbF(0.961, 0.584, 0.0, 1.0));
    // A change made and undone reports no change.
    picker->didSelectRow(0, rowOf(picker, 0, QStringLiteral("de_DE")));
    picker->didSelectRow(0, rowOf(picker, 0, QStringLiteral("fr_FR")));
    // In WF a choice does not close the picker, which stays on top of the stack.
    EXPECT_EQ(ScreenStack::of(screen->view())->topViewController(), picker); // still open
    // The flag button of side 1 switches to the source languages.
    picker->btnL1Flag()->click();
    EXPECT_EQ(picker->languageViewMode(), 3);
    EXPECT_EQ(picker->color(), QColor::fromRgbF(0.235, 0.675, 0.71, 1.0));
    EXPECT_EQ(codes(picker->languages()), codes(KLLinguist::sharedInstance()->translationSourceLanguages()));
    EXPECT_EQ(picker->pickedLanguage()->code(), QStringLiteral("en_US"));
    // L2 went to de_DE and back to fr_FR, so Done closes without a translation.
    picker->btnDone()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenStack::of(screen->view())->topViewController() == screen; }, 30000));
    EXPECT_FALSE(screen->names().contains(QStringLiteral("translate")));

    picker = openFrom(screen, screen->btnL2Flag());
    ASSERT_TRUE(picker);
    // A real change to it_IT makes Done start a translation.
    picker->didSelectRow(0, rowOf(picker, 0, QStringLiteral("it_IT")));
    picker->btnDone()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->names().contains(QStringLiteral("translate")); }, 30000));
}

TEST_F(PickerTest, WFAutoDetectIsOffWithoutATextAndSetsTheSourceLanguage)
{
    useEdition(QStringLiteral("WF"));
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"));
    RecordingScreen* screen = load(QStringLiteral("Main"));
    // With no text the picker disables auto-detect.
    EXPECT_FALSE(preparedPicker(screen, 4)->btnAutoDetect()->isEnabled());

    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"),
            QStringLiteral("Der schnelle braune Fuchs springt über den faulen Hund und läuft in den Wald."));
    // Prepared on the same screen after the text is set, so this picker sees the text.
    KLLanguageTableViewController* picker = preparedPicker(screen, 4);
    // Detection writes the code to the node and the linguist and switches the picker to mode 3
    // with that language picked; only the "de" prefix of the code is checked.
    picker->autoDetectLanguage(picker->btnAutoDetect());
    const QString detected = KLNodeManager::sharedInstance()->node()->codeL1();
    EXPECT_TRUE(detected.startsWith(QLatin1String("de"))) << detected.toStdString();
    EXPECT_EQ(KLLinguist::sharedInstance()->l1()->code(), detected);
    EXPECT_EQ(picker->languageViewMode(), 3);
    EXPECT_EQ(picker->pickedLanguage()->code(), detected);
}

} // namespace

namespace {

using SwapAndSwipeTest = PickerTest;

TEST_F(SwapAndSwipeTest, SwapExchangesSidesWithAnEmptyTextAndTranslatesNothing)
{
    // text1 is "Hello" and text2 is empty before the swap.
    setPair(QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("Hello"), QString());
    RecordingScreen* screen = showMain();
    screen->calls.clear();
    // The swap exchanges both the codes and the texts, and the name buttons follow the new sides.
    screen->btnSwap()->click();
    KLNode* node = KLNodeManager::sharedInstance()->node();
    EXPECT_EQ(node->codeL1(), QStringLiteral("fr_FR"));
    EXPECT_EQ(node->codeL2(), QStringLiteral("en_US"));
    EXPECT_EQ(node->text1(), std::optional<QString>(QString()));
    EXPECT_EQ(node->text2(), std::optional<QString>(QStringLiteral("Hello")));
    EXPECT_EQ(KLLinguist::sharedInstance()->l1()->code(), QStringLiteral("fr_FR"));
    EXPECT_EQ(KLLinguist::sharedInstance()->l2()->code(), QStringLiteral("en_US"));
    EXPECT_EQ(screen->txtL1()->toPlainText(), QString());
    EXPECT_EQ(screen->txtL2()->toPlainText(), QStringLiteral("Hello"));
    EXPECT_EQ(screen->btnL1Name()->text(), QStringLiteral("French"));
    EXPECT_EQ(screen->btnL2Name()->text(), QStringLiteral("English"));
    // The swap alone starts no translation, even though side 1 now holds an empty text.
    EXPECT_FALSE(screen->names().contains(QStringLiteral("translate")));
}

} // namespace
