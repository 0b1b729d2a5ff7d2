// The full refresh of the controls from the current pair, the edition and the settings; captions at load.
#include "ui/KLViewController.h"

#include "config/Edition.h"
#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "config/Settings.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "model/TextCleaning.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/Images.h"
#include "platform/ui/TextFitting.h"
#include "ui/EditionImages.h"

#include <QLocale>

namespace {
// Uses the screen's configurator when set, otherwise the shared one, so captions resolve before
// viewDidLoad assigns it.
QString localized(const KLConfigurator* configurator, const QString& key)
{
    return configurator ? configurator->localize(key) : KLConfigurator::sharedInstance()->localize(key);
}

// Outlets may be absent from a scene; this and setText skip null controls.
void setTitle(QAbstractButton* button, const QString& title)
{
    if (button)
        button->setText(title);
}

void setText(QLabel* label, const QString& text)
{
    if (label)
        label->setText(text);
}

// True only when the list is non-empty and its first entry equals "ar" exactly.
bool firstPreferredLanguageIsArabic()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return !languages.isEmpty() && languages.front() == QLatin1String("ar");
}
}

// Texts and language controls are refreshed first, then the listen buttons are hidden and fonts,
// sizes and tint are reapplied. settingsViewControllerDidEnd and viewWillAppear call this after a
// change, so every setting read here takes effect there.
void KLViewController::updateUI()
{
    updateUIFromNode();
    if (m_btnCancelListening)
        m_btnCancelListening->hide();
    if (m_btnStopListening)
        m_btnStopListening->hide();
    showDictationUnderWay();
    adjustFontSizeToWidth();
    statusBarNotificationStyles();
    customizeFonts();
    const EditionTraits& edition = EditionTraits::current();
    if (edition.textFontMenu)
        updateFontAndSizeForTxtL1L2();
    if (edition.showsTextSizeButtons && m_viewTextSizeButtons)
        m_viewTextSizeButtons->show();
    refreshTranslateButton();
    if (edition.tintsWithChosenColor) {
        // The stored colour is a colour name ("#ff5050"); anything else gives the default theme colour.
        const QColor stored(Settings::get(Settings::color));
        m_color = stored.isValid() ? stored : QColor::fromRgbF(1.0, 0.314, 0.314, 1.0);
        tintApplicationWithColor(m_color);
        if (firstPreferredLanguageIsArabic()) {
            TextFitting::setContentHorizontalAlignment(m_btnCancel, Qt::AlignRight);
            TextFitting::setContentHorizontalAlignment(m_btnTranslate, Qt::AlignLeft);
        }
    }
    if (edition.asksRatingAgainAfterUpgrade) {
        const bool dontWantToRate = Settings::get(Settings::userDontWantToRate);
        // Both values are read before the test, so the stored version is updated on every refresh
        // for this edition, even when the user never declined. Clearing the refusal first means
        // the scene is asked for once per upgrade, half a second later, with a null sender.
        const bool upgraded = hasTheAppBeenUpgraded();
        if (dontWantToRate && upgraded) {
            Settings::set(Settings::userDontWantToRate, false);
            Settings::synchronize();
            Scheduler::after(0.5, this, [this] { blurredSegueToRatingViewController(nullptr); });
        }
    }
    textAlignmentForArabic();
}

// An absent text in the pair is shown as empty.
void KLViewController::updateUIFromNode()
{
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    if (node) {
        m_shownText1 = node->text1().value_or(QString());
        m_shownText2 = node->text2().value_or(QString());
        // A view that already shows the text keeps it, with its caret and its undo history; so does a source
        // view that shows it with blanks at its ends, which the pair leaves out as translate does.
        const QString source = m_txtL1 ? m_txtL1->toPlainText() : QString();
        if (m_txtL1 && source != m_shownText1) {
            // Example: the view shows "  hello " and the pair holds "hello"; the trimmed view
            // matches, so m_shownText1 becomes "  hello " and the view is left untouched. An empty
            // pair text never matches this way, so a view of blanks is cleared.
            if (!m_shownText1.isEmpty() && TextCleaning::trimmingBlanksAndTabs(source) == m_shownText1)
                m_shownText1 = source;
            else
                m_txtL1->setPlainText(m_shownText1);
        }
        if (m_txtL2 && m_txtL2->toPlainText() != m_shownText2)
            m_txtL2->setPlainText(m_shownText2);
    }
    // These run even without a pair, so flags, names and speech buttons fall back to their empty
    // state.
    refreshLanguageFlagsAndNames();
    handleSpeechButtonsVisibility();
}

// The conversation edition takes the pair of languages from the linguist, the others from the
// current pair.
void KLViewController::refreshLanguageFlagsAndNames()
{
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    KLLanguage* l1 = nullptr;
    KLLanguage* l2 = nullptr;
    if (EditionTraits::current().translatesAsConversation) {
        if (m_linguist) {
            l1 = m_linguist->l1();
            l2 = m_linguist->l2();
        }
    } else if (node) {
        l1 = node->l1();
        l2 = node->l2();
    }
    setLanguageImageButton(m_btnL1Flag, m_btnL1Name, l1);
    setLanguageImageButton(m_btnL2Flag, m_btnL2Name, l2);
    // Segment 0 gets the pair's l1 core name and segment 1 its l2; a missing language gives an
    // empty title.
    if (EditionTraits::current().flipsBetweenSides() && m_languageSwitcher && node) {
        const KLLanguage* pairL1 = node->l1();
        const KLLanguage* pairL2 = node->l2();
        m_languageSwitcher->setTitleForSegment(pairL1 ? localized(m_configurator, pairL1->coreName()) : QString(), 0);
        m_languageSwitcher->setTitleForSegment(pairL2 ? localized(m_configurator, pairL2->coreName()) : QString(), 1);
    }
}

void KLViewController::setLanguageImageButton(QAbstractButton* flagButton, QAbstractButton* nameButton,
                                              const KLLanguage* language)
{
    // An absent language has no code and no name: the flag is left without an image, the name empty.
    const EditionTraits& edition = EditionTraits::current();
    // The flag image name joins this prefix with the language code: the edition code for editions
    // that say so, otherwise the configured ProjectPrefix, or empty without a configurator.
    const QString prefix =
        edition.flagImagesUseEditionCode
            ? Edition::code()
            : (m_configurator ? m_configurator->valueForKey(QStringLiteral("ProjectPrefix")) : QString());
    if (flagButton)
        flagButton->setIcon(language ? Images::icon(EditionImages::name(prefix, language->code())) : QIcon());
    if (nameButton) {
        QString title;
        if (language)
            title = localized(m_configurator, edition.titlesLanguagesByName ? language->name() : language->coreName());
        nameButton->setText(title);
    }
}

// Returns l1 only when the active view is the source view; any other active view, including none,
// gives l2.
KLLanguage* KLViewController::sideLanguage() const
{
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    if (!node)
        return nullptr;
    return (m_activeTextView && m_activeTextView == m_txtL1) ? node->l1() : node->l2();
}

// The main listen button follows the side language's speech-to-text support; the accessory one
// also needs the source view to be active.
void KLViewController::handleSpeechButtonsVisibility()
{
    const KLLanguage* side = sideLanguage();
    const bool canListen = side && side->hasSpeechToTextCapability();
    const bool txtL1Active = m_activeTextView && m_activeTextView == m_txtL1;
    if (m_btnListen)
        m_btnListen->setEnabled(canListen);
    if (m_btnListenInAccessory)
        m_btnListenInAccessory->setEnabled(canListen && txtL1Active);
    followSpokenText();
    refreshSpeakButton();
}

// Some titles are set and later overwritten: the cancel-listening button is titled, then blanked
// for editions that do not title it. The translate button keeps its storyboard title for
// FromStoryboard, is titled otherwise, and ends empty for Blank.
void KLViewController::localizeControls()
{
    const auto l = [this](const char* key) { return localized(m_configurator, QLatin1String(key)); };
    setText(m_lblEmail, l("Email"));
    setText(m_lblCopy, l("Copy"));
    setText(m_lblSMS, l("TextMessage"));
    setText(m_lblTranslate, l("Translate"));
    setText(m_lblSpeak, l("Speak"));
    setText(m_lblMore, l("More"));
    setText(m_lblPrint, l("Print"));
    const EditionTraits& edition = EditionTraits::current();
    if (edition.translateButtonTitle != EditionTraits::TranslateButtonTitle::FromStoryboard)
        setTitle(m_btnTranslate, l("Translate"));
    setTitle(m_btnCancelListening, l("Cancel"));
    setTitle(m_btnDone, l("Done"));
    setTitle(m_btnCancel, l("Cancel"));
    setText(m_lblMoreApps, l("MoreApps"));
    if (edition.titlesListenButtonStart)
        setTitle(m_btnListen, l("Start"));
    if (edition.titlesRateAndSettingsButtons) {
        setTitle(m_btnRate, l("Rate"));
        setTitle(m_btnSettings, l("Parameters"));
    }
    // Blanking after titling keeps the button's text empty while it is still fitted by
    // adjustFontSizeToWidth.
    if (!edition.titlesCancelListeningButton)
        setTitle(m_btnCancelListening, QString());
    // Edition QX titles the items of its tab bar here; the desktop scenes have no tab bar.
    if (edition.translateButtonTitle == EditionTraits::TranslateButtonTitle::Blank)
        setTitle(m_btnTranslate, QString());
}

// Each listed control's font is shrunk to fit its width; updateUI calls this after the captions
// and texts are set.
void KLViewController::adjustFontSizeToWidth()
{
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_btnListen, m_btnCancelListening, m_btnL1Name, m_btnL2Name, m_btnTranslate, m_btnDone, m_btnCancel,
             m_btnRate, m_lblSpeak, m_lblTranslate, m_lblEmail, m_lblSMS, m_lblCopy, m_lblNotification})
        TextFitting::adjustFontSizeToFitWidth(widget);
}

// Both text views take the active view's family at the stored size, so they always match.
void KLViewController::customizeFonts()
{
    // Without an active text view (the editing scene of GZ) there is no font name to take: the fonts stay.
    if (!m_activeTextView)
        return;
    const QString family = m_activeTextView->font().family();
    double size = Settings::get(Settings::fontSize);
    // A stored size below 12 is replaced by the edition's default for the device. Example: a
    // stored 10 on a pad becomes defaultTextPointSizeOnPad.
    if (size < 12) {
        const EditionTraits& edition = EditionTraits::current();
        size = Device::isPad() ? edition.defaultTextPointSizeOnPad : edition.defaultTextPointSizeOnPhone;
    }
    QFont font(family);
    font.setPointSizeF(size);
    if (m_txtL1)
        m_txtL1->setFont(font);
    if (m_txtL2)
        m_txtL2->setFont(font);
}
