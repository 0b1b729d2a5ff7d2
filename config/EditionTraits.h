#pragma once
#include <QRect>
#include <QSize>
#include <QString>
#include <span>

// What each edition does differently, as named traits. The code asks `EditionTraits::current()` and never
// compares edition codes itself. The table of rows, one per edition, is in EditionTraits.cpp.
//
// Adding a trait: a field here with the value most editions have as its default (at the end, or beside its
// kin), and that field in the rows of the editions that differ. A field's default is also what an unknown
// edition code gets.
struct EditionTraits {
    // How the screen shows a translation once it has arrived.
    enum class TranslationDisplay {
        InPlace,          // the translation view shows it, nothing moves
        GenieExpand,      // the source shrinks away as it is sent, the translation expands from the bottom
        FlipBetweenSides, // one text view at a time; the view container flips between the two sides
        EditingScene,     // the editing scene opens on the translation
    };
    // When the current pair goes into the store.
    enum class PairSaving { Never, WhenTranslated, WhenSourceChanges };
    // The catalogue list that the first-launch language pair is looked up in.
    enum class FirstLaunchLanguages { TranslationSources, TranslationTargets, FullySupported };
    // The side the editing scene starts on.
    enum class EditingSceneSide { Unset, Source, Translation, HandedOver };
    // When the main scene translates again a source text that changed while it was away.
    enum class RetranslateOnReturn { Never, Always, AfterEditingSceneVisit };
    // What the editing scene's Done (and Cancel) keeps of the texts.
    enum class EditingDoneKeeps {
        Nothing,
        BothTextsThenNewPair, // both texts, and the next text starts a new pair
        Translation,          // the translation, then back to the source side
        BothTextsOnDone,      // both texts, the source trimmed, for the Done button only
        SourceOnDone,         // the source, trimmed, for the Done button only
    };
    // Where notices ("Listening", "Translating", "Done" …) appear and are cleared from.
    enum class NoticePlace {
        None,
        StatusBarAndTranslateButton, // "Translating" on the translate button, "Done" in its own style
        StatusBarInStyles,           // green for "Done", orange for the rest; "Translating" not shown
        Labels,                      // the notification labels; neither "Translating" nor "Done"
        ListenButton,                // the listen button's title and the accessory label
    };
    // What a confirmed Clear alert does; `None`: the alert asks nothing.
    enum class ClearConfirmation { None, ClearsAndStartsNewPair, ClearsActiveSide };
    enum class TranslateButtonTitle { Localized, FromStoryboard, Blank };
    // The row name of a language in the speech-language list of the picker.
    enum class SpeechRowName { LocalizedName, NativeName, LocalizedCoreName };
    // How the actions on a side's text are offered.
    enum class TextActionsOffer {
        Nothing,
        Sheet,      // clear, sharing, play (where the side has a voice) and copy
        ShareSheet, // sharing and copy
        ShortSheet, // clear, Twitter and e-mail
        Bubble,     // the scene's text-actions view in a bubble by the text-actions button
    };
    // What Clear does to the active text view.
    enum class ClearRule {
        Immediately,     // empties the view, and its side of the pair
        SideOfMainScene, // main scene: empties the side at once; editing scene: asks first, language 1 only
        ConfirmFirst,    // asks first, then empties as Immediately does
    };
    // The input-level meter the main scene shows while a dictation records.
    enum class LevelMeter {
        None,
        UnitImages,               // the scene's unit images, made at load
        EqualizerBars,            // bars centred in the text container, made at load
        WaveformOverListenButton, // a waveform over the pressed listen button, made anew at each dictation
    };
    // Where a recognised text goes.
    enum class DictatedText {
        InsertedAndStored,        // at the caret of the source view, and into the pair
        InsertedUntilTranslation, // at the caret of the source view; the pair takes it when translated
        NewPairInEditingScene,    // the main scene starts a new pair and opens the editing scene on it
    };

    // The language switcher's look on a pad.
    struct SwitcherLook {
        const char* font;
        int pointSize;
        double normalRgb[3];
        double selectedRgb[3];
        QRect frame;
    };
    // The backdrop of the promotion scene on a phone: the screen under it blurred, then tinted grey or white.
    struct Backdrop {
        double blurRadius;
        double tintWhite;
        double tintAlpha;
    };
    // The fonts a user picks from by position (setting `textFont`), plain and bold.
    struct TextFontMenu {
        std::span<const char* const> regular;
        std::span<const char* const> bold;
    };

    // ---- the conversation store
    PairSaving pairSaving = PairSaving::Never;
    bool savesPairWhenMarkedFavorite = false;
    // A new pair goes into the store at once; otherwise it lives in memory until it is saved.
    bool insertsNewPairsIntoStore = false;
    bool listsHistoryOldestFirst = false;

    // ---- languages
    FirstLaunchLanguages firstLaunchLanguages = FirstLaunchLanguages::TranslationSources;

    // ---- services and start-up
    bool playsEarconsWithSoundEffectsOff = false;
    // Sends usage events (swaps, rating, translations, languages chosen) to the analytics client.
    bool reportsUsageEvents = false;

    // ---- the screen: set-up and scenes
    bool opensAndClosesKeyboardBySwipe = true;
    bool opensEditingOnTapOfSource = false;
    bool picksTargetLanguageAtFirstStart = false;
    EditingSceneSide editingSceneSide = EditingSceneSide::Unset;
    bool focusesTextInEditingScene = false;
    RetranslateOnReturn retranslateOnReturn = RetranslateOnReturn::Never;

    // ---- translating
    TranslationDisplay translationDisplay = TranslationDisplay::InPlace;
    bool dismissesTextActionsOnTranslate = false;
    bool playsButtonSoundOnTranslate = true;
    // Translates from whichever side is active, keeps the turned pair, speaks each reply and lists the
    // exchange as a conversation; the flags show the chosen languages, not the pair's.
    bool translatesAsConversation = false;
    bool speaksTranslationWhenAutomaticSpeakingIsOn = false;
    EditingDoneKeeps editingDoneKeeps = EditingDoneKeeps::Nothing;
    bool startsFreshPairAfterEditing = false;
    // Translate in the editing scene keeps the edit and closes the scene; the main scene then translates with
    // its own look (the animation's rectangles are the main scene's).
    bool editingSceneTranslatesThroughMainScene = false;

    // ---- controls and captions
    bool showsTextSizeButtons = false;
    bool enablesTranslateOnlyForChangedText = false;
    bool tintsWithChosenColor = false;
    bool asksRatingAgainAfterUpgrade = false;
    bool flagImagesUseEditionCode = false;
    bool titlesLanguagesByName = false;
    TranslateButtonTitle translateButtonTitle = TranslateButtonTitle::Localized;
    bool titlesListenButtonStart = false;
    bool titlesRateAndSettingsButtons = false;
    bool titlesCancelListeningButton = true;
    double defaultTextPointSizeOnPad = 26;
    double defaultTextPointSizeOnPhone = 16;

    // ---- text input and keyboard
    bool storesEachEditInPair = false;
    // The pair's text1 follows every change of the main scene's source view, trimmed as translate sends it, so
    // Translate knows at once that there is a new text and the editing scene opens on what was typed.
    bool pairFollowsSourceView = false;
    bool startsNewPairWhenSourceCleared = false;
    bool returnKeyFinishesEditing = false;
    bool dismissingKeyboardEndsEditing = true;
    bool dismissingKeyboardStoresSource = false;
    bool dismissingKeyboardStoresTranslation = true;
    bool ignoresTouchesOutsideText = false;
    bool savesPairsOnTouch = true;

    // ---- text actions, sharing, rating and promotion
    bool playsButtonSoundOnTextActions = true;
    bool showsTextActionsInBubble = false;
    // The app-sharing texts end with the store's short link.
    bool appendsStoreLinkToSharingText = true;
    Backdrop promotionBackdrop{15, 1.0, 0.15};

    // ---- notices and alerts
    NoticePlace showsNoticesIn = NoticePlace::None;
    NoticePlace clearsNoticesFrom = NoticePlace::None;
    ClearConfirmation clearConfirmation = ClearConfirmation::None;

    // ---- looks
    bool lightStatusBarOnMainScene = false;
    bool lightStatusBarOnEditingScene = false;
    const SwitcherLook* switcherLookOnPad = nullptr;
    // Text size and font come from the settings `textSize`, `textFont` and `boldText`.
    const TextFontMenu* textFontMenu = nullptr;

    // ---- listening and speaking
    LevelMeter levelMeter = LevelMeter::None;
    bool fadesTranslateButtonsWhileListening = false;
    bool fadesTextSizeButtonsWhileListening = false;
    // Each dictation starts a new pair; the pressed listen button's tag (5: source) chooses the active side.
    bool startsNewPairAtEachDictation = false;
    bool setsRecordingImagesAsBackground = false;
    bool titlesListenButtonWhileRecording = false;
    DictatedText dictatedText = DictatedText::InsertedAndStored;
    bool translatesRightAfterDictation = false;
    bool dismissesStatusBarNoticeAfterDictation = false;
    bool blanksNoticeLabelAfterDictation = false;
    bool locksEditingButtonsWhileRecording = false;
    bool dismissesTextActionsOnSpeak = false;

    // ---- languages on the screen and the language picker
    bool swipeUpOpensKeyboard = true;
    bool sideSwipesSwitchSides = true;
    bool sourcePickerListsTargetLanguages = false;
    // A new target language is spoken to (waking the voice) and the text translated into it at once.
    bool translatesAtOnceIntoNewTargetLanguage = false;
    // The picker stays open across choices, switches sides with its flag buttons, detects the source
    // language, and its Done translates when the pair changed.
    bool pickerStaysOpenWithSideButtons = false;
    SpeechRowName speechRowName = SpeechRowName::LocalizedName;
    bool sourceRowShowsFullName = false;
    bool pickerUsesSmallFlags = false;
    bool showsRecentLanguages = false;
    bool marksVoicedLanguages = false;
    bool hasPickerBackground = false;
    bool marksPickedRowInColour = false;

    // ---- text actions
    TextActionsOffer textActionsOffer = TextActionsOffer::Nothing;
    bool offeringTextActionsPlaysSound = true;
    bool sheetChoosesActiveSide = false;
    bool sheetInSideColour = false;
    ClearRule clearRule = ClearRule::Immediately;
    bool hidesTextSizeButtonAtBound = false;
    // ---- the settings screen
    // The size of the settings popover on a pad.
    QSize settingsPopoverSize{320, 568};
    // Sections other than the styled one get a blank header view, so that no section title shows.
    bool blanksSettingsSectionHeaders = false;

    bool flipsBetweenSides() const { return translationDisplay == TranslationDisplay::FlipBetweenSides; }

    // The traits of the edition that the configuration names.
    static const EditionTraits& current();
    // The traits of an edition code; an unknown code gets the defaults.
    static const EditionTraits& forCode(const QString& editionCode);
};
