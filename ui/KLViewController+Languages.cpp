// Languages on the screen: the swap, the swipes, opening the language picker and its answer.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "ui/KLLanguageTableViewController.h"
#include "ui/ScreenClasses.h"

// Swaps the two sides of the current node, if there is one, then redraws. The swap event goes out
// first, and only in reporting editions.
void KLViewController::swapLanguages(QObject*)
{
    if (EditionTraits::current().reportsUsageEvents)
        sendUsageEvent(QStringLiteral("Buttons"), QStringLiteral("Swap"), QStringLiteral("Swap_pressed"));
    if (KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr)
        node->swapContent();
    updateUI();
}

// The recognizer is not kept here; connectLanguagesAndTextActions finds it again among the view's
// direct children to filter the view's events.
void KLViewController::addOneFingerSwipeUpGestureRecognizer()
{
    if (view())
        new SwipeGestureRecognizer(view(), SwipeGestureRecognizer::Direction::Up,
                                   [this] { oneFingerSwipeUp(nullptr); });
}

void KLViewController::addOneFingerSwipeDownGestureRecognizer()
{
    if (view())
        new SwipeGestureRecognizer(view(), SwipeGestureRecognizer::Direction::Down,
                                   [this] { oneFingerSwipeDown(nullptr); });
}

void KLViewController::oneFingerSwipeUp(QObject*)
{
    if (!EditionTraits::current().swipeUpOpensKeyboard)
        return;
    // In the main scene the swipe focuses the source view, in the editing scene the second view,
    // and elsewhere nothing. Editions without swipeUpOpensKeyboard ignore it.
    QTextEdit* target =
        sceneTag() == MainScene ? m_txtL1.data() : (sceneTag() == EditingScene ? m_txtL2.data() : nullptr);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void KLViewController::oneFingerSwipeDown(QObject*) { dismissKeyboard(nullptr); }

void KLViewController::oneFingerSwipeLeft(QObject*)
{
    // A left swipe moves to side 1 and a right swipe to side 2, only in editions that set
    // sideSwipesSwitchSides.
    if (EditionTraits::current().sideSwipesSwitchSides)
        switchToL1();
}

void KLViewController::oneFingerSwipeRight(QObject*)
{
    if (EditionTraits::current().sideSwipesSwitchSides)
        switchToL2();
}

void KLViewController::segueToLanguageTableView(QObject* sender)
{
    // On a pad the picker opens as a popover, elsewhere through the LanguageTable segue.
    if (Device::isPad())
        showLanguageTableViewInPopOver(sender);
    else
        performSegueWithIdentifier(QStringLiteral("LanguageTable"), sender);
}

void KLViewController::showLanguageTableViewInPopOver(QObject* sender)
{
    // Falls back to the main storyboard when this screen came from none. A picker of another class
    // is dropped without notice.
    Storyboard* storyboard = this->storyboard() ? this->storyboard() : mainStoryboard();
    auto* picker = qobject_cast<KLLanguageTableViewController*>(
        storyboard->instantiateViewControllerWithIdentifier(QStringLiteral("LanguageTable")));
    if (!picker)
        return;
    picker->setDelegate(this);
    if (EditionTraits::current().tintsWithChosenColor)
        picker->setColor(m_color);
    prepareLanguageViewController(picker, sender);
    // A sender that is no control on the screen (made in code) anchors the popover on the screen itself.
    auto* anchor = qobject_cast<QWidget*>(sender);
    if (!anchor || !view() || (anchor != view() && !view()->isAncestorOf(anchor)))
        anchor = view();
    // Any popover already shown is dismissed first, so m_popOverController refers to one popover
    // at a time.
    if (m_popOverController)
        m_popOverController->dismiss();
    m_popOverController = Popover::present(this, picker, anchor);
}

// Same set-up as the popover path, plus, in editions whose picker stays open with side buttons, a
// completion that translates again when the picker reports a change.
void KLViewController::prepareLanguageTableSegue(StoryboardSegue& segue, QObject* sender)
{
    auto* picker = qobject_cast<KLLanguageTableViewController*>(segue.destination.data());
    if (!picker)
        return;
    picker->setDelegate(this);
    const EditionTraits& traits = EditionTraits::current();
    if (traits.tintsWithChosenColor)
        picker->setColor(m_color);
    prepareLanguageViewController(picker, sender);
    if (traits.pickerStaysOpenWithSideButtons) {
        // The screen and the sender are both held weakly. A screen that is gone skips the
        // translation, and a sender that is gone is passed as null.
        QPointer<KLViewController> self(this);
        QPointer<QObject> heldSender(sender);
        picker->setCompletionHandler([self, heldSender](bool changed) {
            if (changed && self)
                self->translate(heldSender);
        });
    }
}

void KLViewController::prepareLanguageViewController(KLLanguageTableViewController* picker, QObject* sender)
{
    if (!picker)
        return;
    // The sender's tag is the picker mode; a tag outside 1 to 6 leaves the picker as it is.
    const int tag = Outlets::tag(sender);
    if (tag < 1 || tag > 6)
        return;
    static const char* const titleKeys[] = {"Speech", "Translation", "SourceLanguage", "TargetLanguage"};
    KLConfigurator* configurator = configuratorInUse();
    // Only modes 1 to 4 get a localized title; for example, tag 3 reads titleKeys[2],
    // SourceLanguage. Modes 5 and 6 keep the picker's own title.
    if (tag <= 4)
        picker->setTitle(configurator->localize(QLatin1String(titleKeys[tag - 1])));
    picker->setLanguageViewMode(tag);
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    // Modes 1, 3 and 5 mark the node's language 1 as picked, and the others mark language 2;
    // without a node nothing is marked.
    const bool language1 = tag == 1 || tag == 3 || tag == 5;
    picker->setPickedLanguage(node ? (language1 ? node->l1() : node->l2()) : nullptr);
    KLLinguist* linguist = m_linguist ? m_linguist.data() : KLLinguist::sharedInstance();
    QList<KLLanguage*> list;
    // Mode 1 lists the fully supported languages, modes 2 and 4 the translation targets, and mode
    // 3 the sources, or the targets in some editions. Modes 5 and 6 get the TTSAndASR list.
    switch (tag) {
    case 1:
        list = linguist->fullySupportedLanguages();
        break;
    case 3:
        list = EditionTraits::current().sourcePickerListsTargetLanguages ? linguist->translationTargetLanguages()
                                                                         : linguist->translationSourceLanguages();
        break;
    case 2:
    case 4:
        list = linguist->translationTargetLanguages();
        break;
    default:
        list = linguist->TTSAndASRLanguages();
        break;
    }
    picker->setLanguages(list);
}

// Runs after a choice. In editions that translate at once, it speaks two blanks in language 2,
// translates again after a new target (mode 4, not the same language) and reports a source or
// target choice.
void KLViewController::languageTableViewDidFinish(KLLanguageTableViewController* picker)
{
    if (EditionTraits::current().translatesAtOnceIntoNewTargetLanguage && picker) {
        const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
        if (m_synthesizer && node)
            m_synthesizer->speakText(QStringLiteral("  "), node->l2());
        if (picker->languageViewMode() == 4 && !picker->isSameLanguageSelected())
            translate(nullptr);
        if (EditionTraits::current().reportsUsageEvents) {
            if (picker->languageViewMode() == 3)
                sendLanguagesEventForAction(QStringLiteral("L1"));
            else if (picker->languageViewMode() == 4)
                sendLanguagesEventForAction(QStringLiteral("L2"));
        }
    }
    // On a pad the popover is closed and the screen refreshed, whatever the edition.
    if (Device::isPad()) {
        if (m_popOverController)
            m_popOverController->dismiss();
        updateUI();
    }
}

// Wires the swipes, the swap button, the four picker openers, and the text-action and bubble
// buttons of whichever scene has loaded. Controls without an outlet are looked up by name.
void KLViewController::connectLanguagesAndTextActions()
{
    QWidget* root = view();
    if (!root)
        return;
    // The swipes see a press before the screen's own handling of a press on the background takes it.
    for (SwipeGestureRecognizer* swipe : root->findChildren<SwipeGestureRecognizer*>(Qt::FindDirectChildrenOnly))
        root->installEventFilter(swipe);
    connectClick(m_btnSwap, &KLViewController::swapLanguages);
    // The flags and names carry the picker's mode in their tags.
    for (QAbstractButton* opener : {m_btnL1Flag.data(), m_btnL1Name.data(), m_btnL2Flag.data(), m_btnL2Name.data()})
        connectClick(opener, &KLViewController::segueToLanguageTableView);
    // The text-action controls carry their side in their tags.
    connectClick(m_btnShowTextActions, &KLViewController::showTextActions);
    connectClick(Outlets::find<QAbstractButton>(root, "btnShowTextActionsL1"), &KLViewController::showTextActions);
    connectClick(m_btnTextSizeUp, &KLViewController::changeTextSize);
    connectClick(m_btnTextSizeDown, &KLViewController::changeTextSize);
    connectClick(m_btnClearInAccessory, &KLViewController::clear);
    connectClick(Outlets::find<QAbstractButton>(root, "btnClear"), &KLViewController::clear);
    connectClick(Outlets::find<QAbstractButton>(root, "btnPrint"), &KLViewController::print);
    // The text-actions bubble's buttons.
    connectClick(Outlets::find<QAbstractButton>(root, "btnCopy"), &KLViewController::copyText);
    // Print is reachable both from the screen and from the bubble.
    connectClick(Outlets::find<QAbstractButton>(root, "btnBubblePrint"), &KLViewController::print);
    connectClick(Outlets::find<QAbstractButton>(root, "btnEmail"), &KLViewController::shareOnEmail);
    connectClick(Outlets::find<QAbstractButton>(root, "btnSMS"), &KLViewController::shareOnSMS);
}
