/*
 * Maps each edition code to the EditionTraits in which that edition differs from the struct's
 * defaults, held in a static table of nine rows that is built the first time it is used. forCode
 * scans the rows in order. It returns a reference into the table when a code matches exactly, and
 * a shared default-constructed instance for any other code, the empty code included. current asks
 * Edition::code for the configured code on every call and passes it to forCode, so nothing is
 * cached between calls. The switcher looks and font menus are namespace-scope constants that rows
 * point to, so every returned reference and pointer stays valid for the life of the program.
 */
#include "config/EditionTraits.h"

#include "config/Edition.h"

#include <array>

namespace {
using T = EditionTraits;

// JW's switcher look on a pad, in SwitcherLook's field order: font name, point size 27, normal and
// selected colours as RGB fractions from 0 to 1 (the selected one white, 1.0 in each channel),
// then the frame as x 286, y 56, width 454, height 50.
const T::SwitcherLook kJWSwitcher{"HelveticaNeue", 27, {0.04, 0.87, 0.67}, {1.0, 1.0, 1.0}, QRect(286, 56, 454, 50)};
// YD's counterpart swaps the roles: white is the normal colour and {0.0, 0.46, 0.65} the selected
// one, with a 520 by 53 frame at 253, 55. Both looks are taken by address in the rows, so they
// need the static storage they get at namespace scope.
const T::SwitcherLook kYDSwitcher{"Avenir-Roman", 28, {1.0, 1.0, 1.0}, {0.0, 0.46, 0.65}, QRect(253, 55, 520, 53)};

// YD's menu pairs the plain and bold lists by position: position 3 names ArialMT here and
// Arial-BoldMT in the bold list below, so a font added to one list goes at the same index in the
// other.
constexpr std::array<const char*, 6> kYDRegularFonts{"HelveticaNeue-Light", "Verdana",    "Georgia", "ArialMT",
                                                     "TimesNewRomanPSMT",   "Avenir-Book"};
constexpr std::array<const char*, 6> kYDBoldFonts{"HelveticaNeue-Bold", "Verdana-Bold",           "Georgia-Bold",
                                                  "Arial-BoldMT",       "TimesNewRomanPS-BoldMT", "Avenir-Heavy"};
// ZE's lists are YD's without the Arial entry, so from position 3 on the same index names a
// different font: 3 is TimesNewRomanPSMT here but ArialMT in YD, and position 5 exists only in YD.
constexpr std::array<const char*, 5> kZERegularFonts{"HelveticaNeue-Light", "Verdana", "Georgia", "TimesNewRomanPSMT",
                                                     "Avenir-Book"};
constexpr std::array<const char*, 5> kZEBoldFonts{"HelveticaNeue-Bold", "Verdana-Bold", "Georgia-Bold",
                                                  "TimesNewRomanPS-BoldMT", "Avenir-Heavy"};
// Each TextFontMenu holds spans over the constexpr arrays rather than copies; the spans take their
// lengths, 6 here and 5 for ZE, from the array types.
const T::TextFontMenu kYDFonts{kYDRegularFonts, kYDBoldFonts};
// Like kYDFonts, this menu is taken by address in its row, so it and the arrays it views must
// outlive every caller of forCode.
const T::TextFontMenu kZEFonts{kZERegularFonts, kZEBoldFonts};

// One entry of the table: the code that forCode matches and the traits it hands back for it.
struct Row {
    // Compared as Latin-1 against the whole QString, exactly and case-sensitively, so "dm" or "
    // DM" finds no row and gets the defaults.
    const char* code;
    // Built with designated initializers, so any field a row leaves out keeps its default member
    // initializer from EditionTraits.h; the fields named in a row must appear in declaration order
    // or the row does not compile.
    EditionTraits traits;
};

// One row per edition; a row names only the traits in which the edition differs from the defaults in
// EditionTraits.h, in the order they are declared there.
const std::array<Row, 9>& rows()
{
    // A function-local static, initialized once at the first call, and that initialization is
    // thread-safe by the language's rules. The size 9 must match the rows listed: a tenth row
    // without raising it does not compile. The nine codes are distinct, so reordering the rows
    // changes no lookup, only the number of comparisons.
    static const std::array<Row, 9> table{{
        {"DM",
         {
             .pairSaving = T::PairSaving::WhenTranslated,
             .opensAndClosesKeyboardBySwipe = false,
             .editingSceneSide = T::EditingSceneSide::HandedOver,
             .focusesTextInEditingScene = true,
             .retranslateOnReturn = T::RetranslateOnReturn::Always,
             .translationDisplay = T::TranslationDisplay::GenieExpand,
             .playsButtonSoundOnTranslate = false,
             .editingDoneKeeps = T::EditingDoneKeeps::BothTextsOnDone,
             .editingSceneTranslatesThroughMainScene = true,
             .enablesTranslateOnlyForChangedText = true,
             .pairFollowsSourceView = true,
             .dismissingKeyboardEndsEditing = false,
             .dismissingKeyboardStoresSource = true,
             .playsButtonSoundOnTextActions = false,
             .appendsStoreLinkToSharingText = false,
             .promotionBackdrop = {6, 0.0, 0.54},
             .showsNoticesIn = T::NoticePlace::StatusBarAndTranslateButton,
             .clearsNoticesFrom = T::NoticePlace::StatusBarAndTranslateButton,
             .clearConfirmation = T::ClearConfirmation::ClearsAndStartsNewPair,
             .lightStatusBarOnEditingScene = true,
             .fadesTranslateButtonsWhileListening = true,
             .dictatedText = T::DictatedText::InsertedUntilTranslation,
             .locksEditingButtonsWhileRecording = true,
             .textActionsOffer = T::TextActionsOffer::Sheet,
             .offeringTextActionsPlaysSound = false,
             .sheetChoosesActiveSide = true,
             .sheetInSideColour = true,
             .clearRule = T::ClearRule::SideOfMainScene,
             .blanksSettingsSectionHeaders = true,
         }},
        {"QX",
         {
             .pairSaving = T::PairSaving::WhenTranslated,
             .insertsNewPairsIntoStore = true,
             .firstLaunchLanguages = T::FirstLaunchLanguages::TranslationTargets,
             .reportsUsageEvents = true,
             .opensEditingOnTapOfSource = true,
             .editingSceneSide = T::EditingSceneSide::Source,
             .focusesTextInEditingScene = true,
             .retranslateOnReturn = T::RetranslateOnReturn::AfterEditingSceneVisit,
             .playsButtonSoundOnTranslate = false,
             .speaksTranslationWhenAutomaticSpeakingIsOn = true,
             .editingDoneKeeps = T::EditingDoneKeeps::BothTextsOnDone,
             .tintsWithChosenColor = true,
             .defaultTextPointSizeOnPad = 30,
             .defaultTextPointSizeOnPhone = 22,
             .pairFollowsSourceView = true,
             .startsNewPairWhenSourceCleared = true,
             .returnKeyFinishesEditing = true,
             .dismissingKeyboardStoresSource = true,
             .dismissingKeyboardStoresTranslation = false,
             .savesPairsOnTouch = false,
             .lightStatusBarOnMainScene = true,
             .lightStatusBarOnEditingScene = true,
             .fadesTranslateButtonsWhileListening = true,
             .swipeUpOpensKeyboard = false,
             .sideSwipesSwitchSides = false,
             .sourcePickerListsTargetLanguages = true,
             .translatesAtOnceIntoNewTargetLanguage = true,
             .showsRecentLanguages = true,
             .marksVoicedLanguages = true,
             .textActionsOffer = T::TextActionsOffer::ShareSheet,
             .offeringTextActionsPlaysSound = false,
         }},
        {"HN",
         {
             .pairSaving = T::PairSaving::WhenTranslated,
             .editingSceneSide = T::EditingSceneSide::Translation,
             .translationDisplay = T::TranslationDisplay::EditingScene,
             .dismissesTextActionsOnTranslate = true,
             .editingDoneKeeps = T::EditingDoneKeeps::Translation,
             .showsTextSizeButtons = true,
             .flagImagesUseEditionCode = true,
             .pairFollowsSourceView = true,
             .dismissingKeyboardStoresSource = true,
             .showsTextActionsInBubble = true,
             .showsNoticesIn = T::NoticePlace::Labels,
             .clearsNoticesFrom = T::NoticePlace::Labels,
             .fadesTranslateButtonsWhileListening = true,
             .textActionsOffer = T::TextActionsOffer::Bubble,
             .settingsPopoverSize = {320, 340},
         }},
        {"JW",
         {
             .pairSaving = T::PairSaving::WhenSourceChanges,
             .insertsNewPairsIntoStore = true,
             .firstLaunchLanguages = T::FirstLaunchLanguages::FullySupported,
             .editingSceneSide = T::EditingSceneSide::Source,
             .translationDisplay = T::TranslationDisplay::FlipBetweenSides,
             .dismissesTextActionsOnTranslate = true,
             .editingDoneKeeps = T::EditingDoneKeeps::BothTextsThenNewPair,
             .startsFreshPairAfterEditing = true,
             .translateButtonTitle = T::TranslateButtonTitle::FromStoryboard,
             .storesEachEditInPair = true,
             .showsTextActionsInBubble = true,
             .showsNoticesIn = T::NoticePlace::Labels,
             .clearsNoticesFrom = T::NoticePlace::Labels,
             .switcherLookOnPad = &kJWSwitcher,
             .levelMeter = T::LevelMeter::UnitImages,
             .fadesTextSizeButtonsWhileListening = true,
             .dictatedText = T::DictatedText::NewPairInEditingScene,
             .dismissesTextActionsOnSpeak = true,
             .speechRowName = T::SpeechRowName::NativeName,
             .pickerUsesSmallFlags = true,
             .textActionsOffer = T::TextActionsOffer::Bubble,
         }},
        {"GZ",
         {
             .pairSaving = T::PairSaving::WhenSourceChanges,
             .insertsNewPairsIntoStore = true,
             .listsHistoryOldestFirst = true,
             .firstLaunchLanguages = T::FirstLaunchLanguages::FullySupported,
             .translatesAsConversation = true,
             .editingDoneKeeps = T::EditingDoneKeeps::BothTextsThenNewPair,
             .levelMeter = T::LevelMeter::WaveformOverListenButton,
             .startsNewPairAtEachDictation = true,
             .titlesListenButtonWhileRecording = true,
             .dictatedText = T::DictatedText::NewPairInEditingScene,
             .translatesRightAfterDictation = true,
             .pickerUsesSmallFlags = true,
         }},
        {"WF",
         {
             .pairSaving = T::PairSaving::WhenTranslated,
             .savesPairWhenMarkedFavorite = true,
             .insertsNewPairsIntoStore = true,
             .opensEditingOnTapOfSource = true,
             .picksTargetLanguageAtFirstStart = true,
             .editingSceneSide = T::EditingSceneSide::Source,
             .focusesTextInEditingScene = true,
             .retranslateOnReturn = T::RetranslateOnReturn::Always,
             .editingDoneKeeps = T::EditingDoneKeeps::SourceOnDone,
             .translateButtonTitle = T::TranslateButtonTitle::Blank,
             .defaultTextPointSizeOnPad = 32,
             .defaultTextPointSizeOnPhone = 23,
             .pairFollowsSourceView = true,
             .returnKeyFinishesEditing = true,
             .dismissingKeyboardEndsEditing = false,
             .dismissingKeyboardStoresSource = true,
             .ignoresTouchesOutsideText = true,
             .fadesTranslateButtonsWhileListening = true,
             .pickerStaysOpenWithSideButtons = true,
             .speechRowName = T::SpeechRowName::LocalizedCoreName,
             .sourceRowShowsFullName = true,
             .marksPickedRowInColour = true,
         }},
        {"PY",
         {
             .pairSaving = T::PairSaving::WhenSourceChanges,
             .firstLaunchLanguages = T::FirstLaunchLanguages::FullySupported,
             .playsEarconsWithSoundEffectsOff = true,
             .editingSceneSide = T::EditingSceneSide::Source,
             .editingDoneKeeps = T::EditingDoneKeeps::BothTextsThenNewPair,
             .titlesListenButtonStart = true,
             .showsNoticesIn = T::NoticePlace::Labels,
             .clearsNoticesFrom = T::NoticePlace::ListenButton,
             .levelMeter = T::LevelMeter::EqualizerBars,
             .dictatedText = T::DictatedText::NewPairInEditingScene,
             .blanksNoticeLabelAfterDictation = true,
             .textActionsOffer = T::TextActionsOffer::ShortSheet,
             .hidesTextSizeButtonAtBound = true,
         }},
        {"YD",
         {
             .pairSaving = T::PairSaving::WhenSourceChanges,
             .firstLaunchLanguages = T::FirstLaunchLanguages::FullySupported,
             .editingSceneSide = T::EditingSceneSide::Source,
             .translationDisplay = T::TranslationDisplay::FlipBetweenSides,
             .editingDoneKeeps = T::EditingDoneKeeps::BothTextsThenNewPair,
             .asksRatingAgainAfterUpgrade = true,
             .titlesLanguagesByName = true,
             .translateButtonTitle = T::TranslateButtonTitle::Blank,
             .titlesListenButtonStart = true,
             .titlesRateAndSettingsButtons = true,
             .titlesCancelListeningButton = false,
             .storesEachEditInPair = true,
             .promotionBackdrop = {10, 0.0, 0.54},
             .showsNoticesIn = T::NoticePlace::ListenButton,
             .clearsNoticesFrom = T::NoticePlace::ListenButton,
             .lightStatusBarOnMainScene = true,
             .lightStatusBarOnEditingScene = true,
             .switcherLookOnPad = &kYDSwitcher,
             .textFontMenu = &kYDFonts,
             .setsRecordingImagesAsBackground = true,
             .dictatedText = T::DictatedText::NewPairInEditingScene,
             .hasPickerBackground = true,
         }},
        {"ZE",
         {
             .pairSaving = T::PairSaving::WhenTranslated,
             .editingSceneSide = T::EditingSceneSide::Translation,
             .translationDisplay = T::TranslationDisplay::EditingScene,
             .editingDoneKeeps = T::EditingDoneKeeps::Translation,
             .pairFollowsSourceView = true,
             .dismissingKeyboardStoresSource = true,
             .promotionBackdrop = {13, 0.0, 0.54},
             .showsNoticesIn = T::NoticePlace::StatusBarInStyles,
             .clearConfirmation = T::ClearConfirmation::ClearsActiveSide,
             .lightStatusBarOnMainScene = true,
             .lightStatusBarOnEditingScene = true,
             .textFontMenu = &kZEFonts,
             .fadesTranslateButtonsWhileListening = true,
             .dismissesStatusBarNoticeAfterDictation = true,
             .hasPickerBackground = true,
             .clearRule = T::ClearRule::ConfirmFirst,
         }},
    }};
    // The table is static, so this reference stays valid after the return, and forCode can hand
    // out references to row.traits.
    return table;
}
}

// A linear scan over the nine rows. For "YD" it compares against DM, QX, HN, JW, GZ, WF and PY
// before it matches the eighth row, and an unknown code costs all nine comparisons.
const EditionTraits& EditionTraits::forCode(const QString& editionCode)
{
    // The first row whose code matches wins; its traits are returned by reference and never
    // copied.
    for (const Row& row : rows())
        if (editionCode == QLatin1String(row.code))
            return row.traits;
    // Default-constructed once on the first unknown code, so that code gets every field's default,
    // for example PairSaving::Never, TranslationDisplay::InPlace, a null switcher look and a null
    // font menu.
    static const EditionTraits unknown;
    // Every unknown code, the empty one included, shares this one instance; as with the rows, the
    // reference stays valid for the life of the program.
    return unknown;
}

// Reads the configurator again on each call, so a changed BaseProjectPrefix takes effect at the
// next call, while a reference obtained earlier still points at the earlier edition's row.
const EditionTraits& EditionTraits::current() { return forCode(Edition::code()); }
