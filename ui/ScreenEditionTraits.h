#pragma once
#include <QString>

// How each edition differs in the screen's language controls, its language picker and its text actions:
// one row per edition, one column per difference, named for what the edition does. An edition code that has
// no row behaves as the editions without a difference of their own.
struct ScreenEditionTraits {
    // ---- languages on the screen
    bool installsVerticalSwipes = true;            // one-finger swipe up and down on the screen
    bool swipeUpOpensKeyboard = true;              // the swipe up puts the keyboard on the scene's text
    bool sideSwipesSwitchSides = true;             // a swipe left or right switches to language 1 or 2
    bool reportsSwapEvent = false;                 // the swap is reported to the analytics client
    bool handsColourToPicker = false;              // the screen's colour theme tints the picker
    bool sourcePickerListsTargetLanguages = false; // the source-language picker offers the target languages
    bool speaksAndTranslatesAfterChoice = false;   // a new target language is spoken to and translated at once
    bool translatesWhenPickerIsDone = false;       // the picker's Done translates when the pair changed

    // ---- language picker
    enum class SpeechRowName { LocalizedName, NativeName, LocalizedCoreName };
    SpeechRowName speechRowName = SpeechRowName::LocalizedName; // the row name of the speech-language list
    bool sourceRowShowsName = false;             // the source-language list shows the full name, not the core name
    bool usesSmallFlags = false;                 // row flags are the small images ("<code>Small<lang>")
    bool showsRecentLanguages = false;           // a section of recent languages above all languages
    bool marksVoicedLanguages = false;           // rows of languages that can be spoken carry a voice mark
    bool hasPickerBackground = false;            // the picker shows the edition's background image
    bool pickerStaysOpenWithSideButtons = false; // flag buttons switch sides, auto-detect, Done closes
    bool marksPickedRowInColour = false;         // the picked row: white text on the picker colour, no check mark

    // ---- text actions
    enum class TextActionsOffer { Sheet, ShareSheet, ShortSheet, Bubble, Nothing };
    TextActionsOffer textActionsOffer = TextActionsOffer::Nothing;
    bool offeringActionsPlaysSound = true; // the button sound when the actions are offered
    bool textActionPlaysSound = true;      // the button sound at the start of each text action
    bool sheetChoosesActiveSide = false;   // building the sheet makes its side the pair's active side
    bool sheetInSideColour = false;        // the sheet's buttons but Clear take the side's colour
    enum class ClearRule { SideOfMainScene, ConfirmFirst, Immediately };
    ClearRule clearRule = ClearRule::Immediately;
    bool hidesTextSizeButtonAtBound = false; // the larger or smaller button hides at the last step

    // The row of the edition the configuration names.
    static const ScreenEditionTraits& current();
    static ScreenEditionTraits forEdition(const QString& editionCode);
};
