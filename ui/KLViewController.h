#pragma once
#include "model/KLLinguist.h"
#include "model/KLNodeManager.h"
#include "platform/Reachability.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/speech/DictationTransaction.h"
#include "platform/ui/ChatTableView.h"
#include "platform/ui/KeyboardNotification.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SettingsScreen.h"
#include "platform/ui/ViewController.h"
#include "services/KLRecognizer.h"
#include "services/KLSynthesizer.h"
#include "services/KLTranslator.h"
#include "ui/KLLanguageTableViewControllerDelegate.h"
#include "ui/KLVuMeter.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QListView>
#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QTextEdit>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

class ActionSheet;
class KLConfigurator;
class KLLanguage;
class KLPromotionViewController;
class KLLanguageTableViewController;
class KLNode;
class QMessageBox;

// A plain getter and setter for an outlet held as a QPointer (absent once the widget is gone).
#define KL_OUTLET(Type, name, setter)                                                                                  \
public:                                                                                                                \
    Type* name() const { return m_##name; }                                                                            \
    void setter(Type* value) { m_##name = value; }                                                                     \
                                                                                                                       \
private:                                                                                                               \
    QPointer<Type> m_##name;

// The conversation screen. One class serves the main scene (root view tag 1) and the editing scene (tag 2).
// Every operation on an absent outlet, engine or pair does nothing; values read from one are 0, NO or absent.
class KLViewController : public ViewController,
                         public KLRecognizerDelegate,
                         public KLTranslatorDelegate,
                         public KLSynthesizerDelegate,
                         public KLVuMeterDelegate,
                         public KLLanguageTableViewControllerDelegate,
                         public SettingsScreenDelegate {
    Q_OBJECT
public:
    enum class StatusBarStyle { Default, LightContent };
    enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

    explicit KLViewController(QObject* parent = nullptr);
    ~KLViewController() override;
    // Lets the storyboard make this class for scenes whose customClass names it.
    static void registerClass();

    // ---- life cycle
    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void prepareForSegue(StoryboardSegue& segue, QObject* sender) override;
    // Escape: the editing scene's Cancel, or the main scene's Cancel of a running dictation.
    bool cancelByKey() override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    StatusBarStyle preferredStatusBarStyle() const;
    // The root view's tag, as the storyboard sets it.
    enum SceneTag : int { MainScene = 1, EditingScene = 2 };
    int sceneTag() const;
    static bool editingSceneVisited();
    static void setEditingSceneVisited(bool visited);

    // ---- refresh and controls
    void updateUI();
    void updateUIFromNode();
    void refreshLanguageFlagsAndNames();
    void setLanguageImageButton(QAbstractButton* flagButton, QAbstractButton* nameButton, const KLLanguage* language);
    void handleSpeechButtonsVisibility();
    void localizeControls();
    void adjustFontSizeToWidth();
    void customizeFonts();

    // ---- looks
    // The bundle image named by the edition code followed by `name`; a null icon when there is none.
    QIcon imageNamed(const QString& name) const;
    void setImage(const QString& name, QAbstractButton* button, bool animated, bool inBackground);
    void updateFontAndSizeForTxtL1L2();
    std::optional<QString> getFontName() const;
    void showWithAnimation(QWidget* view, double duration);
    void hideWithAnimation(QWidget* view, double duration);
    void segmentedControlCustomization();
    void textAlignmentForArabic();
    void tintImageOfView(QWidget* view, const QColor& color);
    void tintApplicationWithColor(const QColor& color);

    // ---- notices, alerts, network, sound
    void statusBarNotificationStyles();
    void statusBarNotificationStyles(const QColor& color);
    void showNotificationWithMessage(const QString& key);
    void dismissNotification();
    // Returns the alert it opened.
    QMessageBox* alertWithMessage(const QString& message, const QString& title);
    // The answer to the clear confirmation (0 Cancel, 1 OK).
    void alertView(QMessageBox* alert, int buttonIndex);
    void checkNetworkStatus();
    // Starts a new network monitor for the host translation requests go to (at each appearance).
    void watchNetwork();
    void playSoundEffect(const QString& name);
    void showAlert();

    // ---- operations whose behaviour comes with the screen's other concerns
    virtual void translate(QObject* sender);
    virtual void prepareForNewNode(QObject* sender);
    virtual void addOneFingerSwipeUpGestureRecognizer();
    virtual void addOneFingerSwipeDownGestureRecognizer();
    virtual void txtL1TapRecognized();
    virtual void segueToLanguageTableView(QObject* sender);
    virtual void keyboardWillShow();
    virtual void keyboardWillHide();
    virtual void observeValueForKeyPath(const QString& keyPath, const QVariant& oldValue, const QVariant& newValue);

    // ---- text actions: the first step of each
    void prepareForTextAction();

    // ---- sharing: hand-offs to the desktop's programs, the texts shared, the actions scene, the counter
    void shareOnEmail(QObject* sender);
    void shareOnSMS(QObject* sender);
    void shareOnWhatsApp(QObject* sender);
    void shareOnFacebook(QObject* sender);
    void shareOnTwitter(QObject* sender);
    // Each answers whether a program of the desktop took the hand-off.
    bool sendEmailToRecipient(const QString& recipient, const QString& text, const QString& subject);
    bool sendMessageWithText(const QString& body);
    bool shareTextOnWhatsApp(const QString& text);
    bool shareText(const QString& text, const QString& service);
    QString sharingTextFromRawSharingText(const QString& rawText, bool emphasis, bool useHashTag) const;
    // The current pair in two languages, as plain text for every channel (mail included); option 2 asks for them,
    // any other option gives the translation alone.
    QString plainSharingText(int textOption) const;
    void blurredSegueToActionsViewController(QObject* sender);
    void responseToActionsViewController(int action, int textOption);
    void updateNumberOfSharing();

    // ---- rating, promotion and store links
    virtual bool hasTheAppBeenUpgraded();
    virtual void blurredSegueToRatingViewController(QObject* sender);
    void responseToRatingViewController(int answer);
    void rate(QObject* sender);
    // Opens the store's gift page for the app.
    void giftApp(QObject* sender);
    // The app's store page and gift page; empty where the configuration and settings make no link.
    QUrl appPageLink() const;
    QUrl giftLink() const;
    void blurredSegueToPromotVC(QObject* sender);
    void segueToPromotVCforIpad(QObject* sender);
    // The promotion scene, made for this screen; null when the storyboard lacks it.
    KLPromotionViewController* makePromotionScene();
    void segueToPromoViewController(QObject* sender);
    void unwindFromViewController(QObject* segue);
    QString nameOfStoryboard() const;

    // ---- translating: the request, its answer, a fresh pair, the editing scene's end, the active side
    void done(QObject* sender);
    void startTranslationWithAnimation();
    void endTranslationWithAnimation();
    void switchToL1();
    void switchToL2();
    void switchLanguages(QObject* sender);

    // ---- text input, keyboard and the way into the editing scene
    void cleanTextInput();
    // Positions and lengths count UTF-16 code units, as the text views do.
    void insertString(const QString& text, QTextEdit* textView);
    void textViewDidChange(QTextEdit* textView);
    // Asked before a change the user makes to the range (location, length); answers whether it may happen.
    bool textView(QTextEdit* textView, int location, int length, const QString& replacementText);
    void moveTextViewForKeyboard(const KeyboardNotification& notification, bool up);
    void dismissKeyboard(QObject* sender);
    // A touch on the root view outside its controls.
    void touchesBegan();
    void segueToEditingView(QObject* sender);

    // ---- listening: the listen, stop and cancel buttons, the recognizer's reports, the level meter
    void listen(QObject* sender);
    void stopListening(QObject* sender);
    void cancelListening(QObject* sender);
    void banUserInteractionWhenRecording();
    void allowUserInteractionAfterRecording();

    // ---- languages: swap, swipes, the picker
    void swapLanguages(QObject* sender);
    void oneFingerSwipeUp(QObject* sender);
    void oneFingerSwipeDown(QObject* sender);
    void oneFingerSwipeLeft(QObject* sender);
    void oneFingerSwipeRight(QObject* sender);
    void showLanguageTableViewInPopOver(QObject* sender);
    // Title, mode, marked language and list of the picker for a sender tagged 1 to 6.
    void prepareLanguageViewController(KLLanguageTableViewController* picker, QObject* sender);
    void languageTableViewDidFinish(KLLanguageTableViewController* picker) override;

    // ---- text actions: the sheet, copy, clear, print, text size
    void showTextActions(QObject* sender);
    void willPresentActionSheet(ActionSheet* actionSheet);
    void actionSheet(ActionSheet* actionSheet, int buttonIndex);
    void actionSheetDidDismiss(ActionSheet* actionSheet, int buttonIndex);
    void presentQXActivityViewController();
    // The colour of a side: language 1 blue, any other tag green.
    static QColor blueOrGreenColor(int tag);
    void clear(QObject* sender);
    void copyText(QObject* sender);
    void print(QObject* sender);
    void changeTextSize(QObject* sender);

    // ---- settings screen (KLViewController+Settings.cpp)
    void prepareSettings(StoryboardSegue& segue);
    void popoverControllerDidDismissPopover(Popover* popover);
    // A tab bar's change of tab: leaving for another kind of screen forgets the editing scene's visit.
    void tabBarController(QObject* tabBarController, QObject* selectedViewController);
    void settingsViewControllerDidEnd(SettingsScreen* sender) override;
    double settingsHeaderHeight(SettingsScreen* sender, QWidget* tableView, int section) override;
    QWidget* settingsHeaderView(SettingsScreen* sender, QWidget* tableView, int section) override;
    void settingsButtonTapped(SettingsScreen* sender, const QString& buttonKey) override;
    bool settingsButtonEnabled(SettingsScreen* sender, const QString& buttonKey) override;

    // ---- usage events (KLViewController+Events.cpp)
    void sendTextSizeEvent();
    void sendLanguagesEventForAction(const QString& action);
    // One event through the analytics client's default tracker; nothing without one.
    static void sendUsageEvent(const QString& category, const QString& action, const QString& label);
    // The length class of a text: "Short" up to 20 UTF-16 units, "Large" from 140, "Medium" between.
    static QString textSizeLabel(const QString& text);

    // KLRecognizerDelegate
    void recognizerDidBeginRecording(KLRecognizer* recognizer) override;
    void recognizerDidFinishRecording(KLRecognizer* recognizer) override;
    void recognizer(KLRecognizer* recognizer, const std::optional<QString>& results) override;
    void recognizer(KLRecognizer* recognizer, const SpeechError& error,
                    const std::optional<QString>& suggestion) override;
    // KLVuMeterDelegate
    float audioLevelForVuMeter() override;

    // ---- speaking: the speak button and the synthesizer's reports
    void speak(QObject* sender);
    void speechSynthesizerDidStartSpeechUtterance(SpeechSynthesizer* synthesizer,
                                                  const SpeechUtterance& utterance) override;
    void speechSynthesizerDidCancelSpeechUtterance(SpeechSynthesizer* synthesizer,
                                                   const SpeechUtterance& utterance) override;
    void speechSynthesizerDidFinishSpeechUtterance(SpeechSynthesizer* synthesizer,
                                                   const SpeechUtterance& utterance) override;
    // KLTranslatorDelegate
    void translator(KLTranslator* translator, const std::optional<QString>& results) override;
    void translator(KLTranslator* translator, const GoogleTranslateAPIError& error) override;

    // ---- engines and state
    KLLinguist* linguist() const { return m_linguist; }
    void setLinguist(KLLinguist* value) { m_linguist = value; }
    KLConfigurator* configurator() const { return m_configurator; }
    // The screen's configurator, or the shared one before the screen has taken it.
    KLConfigurator* configuratorInUse() const;
    void setConfigurator(KLConfigurator* value) { m_configurator = value; }
    KLNodeManager* nodeManager() const { return m_nodeManager; }
    void setNodeManager(KLNodeManager* value) { m_nodeManager = value; }
    KLRecognizer* recognizer() const { return m_recognizer; }
    void setRecognizer(KLRecognizer* value) { m_recognizer = value; }
    KLSynthesizer* synthesizer() const { return m_synthesizer; }
    void setSynthesizer(KLSynthesizer* value) { m_synthesizer = value; }
    KLTranslator* translator() const { return m_translator; }
    void setTranslator(KLTranslator* value) { m_translator = value; }
    QTextEdit* activeTextView() const { return m_activeTextView; }
    void setActiveTextView(QTextEdit* value) { m_activeTextView = value; }
    bool noInternet() const { return m_noInternet; }
    void setNoInternet(bool value) { m_noInternet = value; }
    Reachability* internetReachable() const { return m_internetReachable.get(); }
    SoundPlayer* player() const { return m_player.get(); }
    KLVuMeter* vuMeter() const { return m_vuMeter; }
    void setVuMeter(KLVuMeter* value) { m_vuMeter = value; }
    QList<QLabel*> volumeUnits() const;
    QColor color() const { return m_color; }
    void setColor(const QColor& value) { m_color = value; }
    ViewController* appSettingsViewController() const { return m_appSettingsViewController; }
    void setAppSettingsViewController(ViewController* value) { m_appSettingsViewController = value; }
    Popover* settingsViewPopoverController() const { return m_settingsViewPopoverController; }
    void setSettingsViewPopoverController(Popover* value) { m_settingsViewPopoverController = value; }
    Popover* popOverController() const { return m_popOverController; }
    void setPopOverController(Popover* value) { m_popOverController = value; }
    Popover* textActionsPopover() const { return m_textActionsPopover; }
    void setTextActionsPopover(Popover* value) { m_textActionsPopover = value; }
    QTextEdit* movableTextView() const { return m_movableTextView; }
    void setMovableTextView(QTextEdit* value) { m_movableTextView = value; }
    QRect originalTextViewFrame() const { return m_originalTextViewFrame; }
    void setOriginalTextViewFrame(const QRect& value) { m_originalTextViewFrame = value; }

    // ---- outlets
    KL_OUTLET(QTextEdit, txtL1, setTxtL1)
    KL_OUTLET(QTextEdit, txtL2, setTxtL2)
    KL_OUTLET(QAbstractButton, btnListen, setBtnListen)
    KL_OUTLET(QAbstractButton, btnListenInAccessory, setBtnListenInAccessory)
    KL_OUTLET(QAbstractButton, btnCancelListening, setBtnCancelListening)
    KL_OUTLET(QAbstractButton, btnStopListening, setBtnStopListening)
    KL_OUTLET(QAbstractButton, btnTranslate, setBtnTranslate)
    KL_OUTLET(QAbstractButton, btnTranslateInAccessory, setBtnTranslateInAccessory)
    KL_OUTLET(QAbstractButton, btnClearInAccessory, setBtnClearInAccessory)
    KL_OUTLET(QAbstractButton, btnSpeak, setBtnSpeak)
    KL_OUTLET(QAbstractButton, btnShowTextActions, setBtnShowTextActions)
    KL_OUTLET(QAbstractButton, btnDone, setBtnDone)
    KL_OUTLET(QAbstractButton, btnCancel, setBtnCancel)
    KL_OUTLET(QAbstractButton, btnSettings, setBtnSettings)
    KL_OUTLET(QAbstractButton, btnRate, setBtnRate)
    KL_OUTLET(QAbstractButton, btnTextSizeUp, setBtnTextSizeUp)
    KL_OUTLET(QAbstractButton, btnTextSizeDown, setBtnTextSizeDown)
    KL_OUTLET(QAbstractButton, btnSwap, setBtnSwap)
    KL_OUTLET(QAbstractButton, btnL1Flag, setBtnL1Flag)
    KL_OUTLET(QAbstractButton, btnL2Flag, setBtnL2Flag)
    KL_OUTLET(QAbstractButton, btnL1Name, setBtnL1Name)
    KL_OUTLET(QAbstractButton, btnL2Name, setBtnL2Name)
    KL_OUTLET(QLabel, lblNotification, setLblNotification)
    KL_OUTLET(QLabel, lblNotificationInAccessory, setLblNotificationInAccessory)
    KL_OUTLET(QLabel, lblSpeak, setLblSpeak)
    KL_OUTLET(QLabel, lblTranslate, setLblTranslate)
    KL_OUTLET(QLabel, lblEmail, setLblEmail)
    KL_OUTLET(QLabel, lblCopy, setLblCopy)
    KL_OUTLET(QLabel, lblSMS, setLblSMS)
    KL_OUTLET(QLabel, lblMore, setLblMore)
    KL_OUTLET(QLabel, lblPrint, setLblPrint)
    KL_OUTLET(QLabel, lblMoreApps, setLblMoreApps)
    KL_OUTLET(SegmentedControl, languageSwitcher, setLanguageSwitcher)
    KL_OUTLET(ChatTableView, tblMessages, setTblMessages)
    KL_OUTLET(QWidget, textActionsView, setTextActionsView)
    KL_OUTLET(QWidget, inputAccessoryView, setInputAccessoryView)
    KL_OUTLET(QLabel, imgInputAccessoryBackground, setImgInputAccessoryBackground)
    KL_OUTLET(QLabel, imgBackground, setImgBackground)
    KL_OUTLET(QWidget, viewTextSizeButtons, setViewTextSizeButtons)
    KL_OUTLET(QWidget, viewContainer, setViewContainer)
    KL_OUTLET(QLabel, startRectImage, setStartRectImage)
    KL_OUTLET(QLabel, endRectImage, setEndRectImage)
    KL_OUTLET(QWidget, viewHeader, setViewHeader)
    KL_OUTLET(QWidget, viewHelper, setViewHelper)

private:
    void setUpMainScene();
    void setUpEditingScene();
    void connectSettingsAndTable();
    void runSettingsButton(const QString& key);
    void openConfiguredLink(const QString& link);
    void retranslateIfTextChanged();
    // Shows the pair's text1 when the editing scene changed it; answers whether it did.
    bool textChangedInEditingScene();
    void observeNotifications();
    void stopObservingNotifications();
    KLLanguage* sideLanguage() const;
    static void showImage(QLabel* imageView, const QString& literalName);

    QPointer<KLLinguist> m_linguist;
    KLConfigurator* m_configurator = nullptr;
    QPointer<KLNodeManager> m_nodeManager;
    QPointer<KLRecognizer> m_recognizer;
    QPointer<KLSynthesizer> m_synthesizer;
    QPointer<KLTranslator> m_translator;
    QPointer<QTextEdit> m_activeTextView;
    bool m_noInternet = false;
    std::unique_ptr<Reachability> m_internetReachable;
    std::unique_ptr<SoundPlayer> m_player;
    QPointer<KLVuMeter> m_vuMeter; // owned: a child of this screen
    QList<QPointer<QLabel>> m_volumeUnits;
    QColor m_color;
    QPointer<ViewController> m_appSettingsViewController;
    QPointer<Popover> m_settingsViewPopoverController;
    QPointer<Popover> m_popOverController;
    QPointer<Popover> m_textActionsPopover;
    QPointer<QTextEdit> m_movableTextView;
    QRect m_originalTextViewFrame;
    QList<QMetaObject::Connection> m_notificationConnections;
    // ---- translating and text input
    bool eventFilter(QObject* watched, QEvent* event) override;
    void connectTextInputAndTranslating();
    // A click on the button (if there is one) calls the action with the button as sender.
    void connectClick(QAbstractButton* button, void (KLViewController::*action)(QObject*));
    void connectSharingAndRating();
    // Whether the configuration names a support address: writing to the makers needs one.
    bool hasSupportAddress() const;
    // Opens the link; where no program of the desktop takes it, an alert with the message titled "Error".
    bool handOffOrAlert(const QUrl& link, const QString& missingProgramMessage);
    void connectLanguagesAndTextActions();
    void prepareLanguageTableSegue(StoryboardSegue& segue, QObject* sender);
    // Writes the cleared view's text into its own side of the current pair.
    void storeClearedSide();
    void presentTextActionsBubble();
    void prepareEditingScene(StoryboardSegue& segue, QObject* sender);
    std::optional<QString> m_carriedSourceText; // handed over by the main scene until the first appearance
    void endEditing();
    // ---- one request at a time, kept edits, the way back from the editing scene
    void takeTranslation(const std::optional<QString>& results);
    bool answerFitsFinishedPair(const KLTranslator::Request& answered) const;
    void takeTranslationForFinishedPair(const KLTranslator::Request& answered, const std::optional<QString>& results);
    void takeTypedSourceIntoConversation();
    // The request that translate would send for the pair now: its text as shown here and its languages.
    KLTranslator::Request requestFor(KLNode* node) const;
    // Whether a request out (the last one; any one in a conversation) asks for what the pair would ask now.
    bool requestOutIsForThePair() const;
    // The translator's flag, unless the request out already carries this source.
    bool hasNewSourceToTranslate() const;
    void refreshTranslateButton();
    void translateIfAskedWhileWaiting();
    void translateThroughMainScene();
    void handTranslationsToPresentingScene();
    void showTextsWhileWaiting();
    QString missingKeyMessage() const;
    void sourceViewDidChange();
    // The text the user left in a view: the view's own once it differs from what the screen last showed
    // there, else the pair's (which may be newer than the view, a reply that landed meanwhile).
    static std::optional<QString> editedTextOr(const QTextEdit* view, const QString& shown,
                                               const std::optional<QString>& pairText);
    std::optional<bool> m_translateWhenAnswered; // asked while waiting: whether a sender asked
    bool m_translateOnReturn = false;            // the editing scene asked for a translation on its way out
    QString m_shownText1;                        // what updateUIFromNode last put into the views
    QString m_shownText2;
    QPointer<QTextEdit> m_userEditedTextView; // the view a user's key or input-method event is changing now
    QPointer<QTextEdit> m_shortenedTextView;  // the view the keyboard rule has shortened, until it is restored
    QPointer<QObject> m_keyboardAnimation;
    bool m_observesLinguist = false;
    // ---- listening and speaking
    void connectListeningAndSpeaking();
    void makeVuMeter();
    void setRecordingImages(const QString& name, const QString& smallName, bool animated = true);
    void fadeListeningControls(bool in);
    void endOfDictation();
    // This scene, or the editing scene open over it, whose source view a recognised text goes into.
    KLViewController* sceneTakingDictation();
    void showDictationUnderWay();
    void handDictationToPresentingScene();
    // Speak reads the pair's active side; the button follows that side's text and language as they change.
    void followSpokenText();
    void refreshSpeakButton();
    QPointer<KLNode> m_spokenTextNode;
    std::vector<quint64> m_spokenTextObservations;
};

#undef KL_OUTLET
