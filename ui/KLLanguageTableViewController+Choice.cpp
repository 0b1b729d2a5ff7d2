// The picker's answers to the user: a choice, the search, closing, and the side buttons with auto-detection.
#include "ui/KLLanguageTableViewController.h"

#include "config/Edition.h"
#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "model/KLLanguage.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Images.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/Popover.h"

namespace {
// The text compared without regard to case and diacritics.
QString folded(const QString& text)
{
    // NFKD splits letters from their combining marks, which the loop drops before case folding, so
    // "Français" and "francais" fold alike.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            out += c;
    return out.toCaseFolded();
}

// A picker in a popover closes with it; a presented one is dismissed by its presenter.
void closePicker(KLLanguageTableViewController* picker, std::function<void()> afterwards = {})
{
    // In a popover, afterwards runs right after dismiss; otherwise it is handed to the dismissal.
    if (Popover* popover = Popover::of(picker->view())) {
        popover->dismiss();
        if (afterwards)
            afterwards();
        return;
    }
    picker->dismissViewControllerAnimated(true, std::move(afterwards));
}
}

bool KLLanguageTableViewController::setsLanguage1() const
{
    // Modes 1, 3 and 5 set language 1; every other mode sets language 2.
    return m_languageViewMode == 1 || m_languageViewMode == 3 || m_languageViewMode == 5;
}

void KLLanguageTableViewController::didSelectRow(int section, int row)
{
    KLLanguage* language = languageAt(section, row);
    if (!language || !m_linguist)
        return;
    // The picked language is what isMarked compares rows against.
    m_pickedLanguage = language;
    const bool language1 = setsLanguage1();
    // This is read before the setter runs, so the conversation case compares against the previous
    // choice.
    const KLLanguage* chosenBefore = language1 ? m_linguist->l1() : m_linguist->l2();
    if (language1)
        m_linguist->setL1(language);
    else
        m_linguist->setL2(language);
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    // A conversation's pair closed with Done keeps the languages it was spoken and translated in: the new choice
    // is for the next pair, which takes the chosen languages.
    if (node && EditionTraits::current().translatesAsConversation && m_nodeManager->shouldCreateNewNode()) {
        m_isSameLanguageSelected = language == chosenBefore;
    } else if (node) {
        // Otherwise sameness is judged against the node's old code, and the node then takes both
        // current codes at once.
        m_isSameLanguageSelected = language->code() == (language1 ? node->codeL1() : node->codeL2());
        node->setCodeL1(m_linguist->l1() ? m_linguist->l1()->code() : QString());
        node->setCodeL2(m_linguist->l2() ? m_linguist->l2()->code() : QString());
    } else {
        m_isSameLanguageSelected = false;
    }
    // Recorded in every case, so the choice appears among the recent languages at the next reload.
    m_linguist->addRecentLanguage(language);

    // A picker that stays open only refreshes its side flag and its marks; the delegate is not
    // told.
    if (EditionTraits::current().pickerStaysOpenWithSideButtons) {
        updateFlagsWithLanguage(language);
        reloadData();
        return;
    }
    // The delegate is told only if the picker still exists after the dismissal call.
    QPointer<KLLanguageTableViewController> self(this);
    if (!Device::isPad())
        dismissViewControllerAnimated(true);
    if (self && delegate())
        delegate()->languageTableViewDidFinish(this);
}

void KLLanguageTableViewController::searchBarTextDidChange(const QString& text)
{
    if (text.isEmpty()) {
        m_isFiltered = false;
        // An empty search restores the full list. It also clears m_isFiltered, which
        // showsRecentSection needs in order to show the recent section.
        m_filteredLanguages = m_languages;
    } else {
        m_isFiltered = true;
        m_filteredLanguages.clear();
        // The names the rows show are the names searched: a hit always shows what was typed.
        const QString prefix = folded(text);
        // This matches prefixes only: "fr" finds "Français" and "French" but not "Afrikaans".
        for (KLLanguage* language : std::as_const(m_languages))
            if (folded(rowName(language)).startsWith(prefix))
                m_filteredLanguages << language;
    }
    reloadData();
}

void KLLanguageTableViewController::searchBarCancelButtonClicked() { closePicker(this); }

void KLLanguageTableViewController::done(QObject*)
{
    QPointer<KLLanguageTableViewController> self(this);
    const bool runsCompletion = EditionTraits::current().pickerStaysOpenWithSideButtons;
    // What the completion reports is taken now: the picker may be gone once the dismissal ends.
    bool changed = false;
    if (const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr)
        changed = (node->codeL1() != m_codeOfL1 || node->codeL2() != m_codeOfL2) && node->text1() != QString();
    auto completion = m_completionHandler;
    closePicker(this, [runsCompletion, completion, changed] {
        if (runsCompletion && completion)
            completion(changed);
    });
}

void KLLanguageTableViewController::setButtonBackground(QAbstractButton* button, const QString& name)
{
    if (!button)
        return;
    // The property keeps the bare name, while the style sheet uses the file found under the
    // edition-prefixed name. An empty path leaves the button with no style sheet.
    const QString path = Images::path(Edition::code() + name);
    button->setProperty("backgroundImage", name);
    button->setStyleSheet(path.isEmpty() ? QString() : QStringLiteral("border-image: url(%1);").arg(path));
}

void KLLanguageTableViewController::languageButtonSelected(QObject* sender)
{
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    const int tag = Outlets::tag(sender);
    // Tag 3 is the language 1 button and tag 4 the language 2 button. They set m_languageViewMode
    // to the same numbers, which setsLanguage1, color and updateFlagsWithLanguage read. Any other
    // tag only restyles Done and keeps the current list.
    if (tag == 3) {
        setButtonBackground(m_btnL1Flag, QStringLiteral("BackgroundFlagL1"));
        setButtonBackground(m_btnL2Flag, QString());
        setButtonBackground(m_btnDone, QStringLiteral("DoneGreen"));
        m_languageViewMode = 3;
        m_languages = m_linguist ? m_linguist->translationSourceLanguages() : QList<KLLanguage*>();
        // The mark follows the side: the node's language of that side.
        m_pickedLanguage = node ? node->l1() : nullptr;
    } else if (tag == 4) {
        setButtonBackground(m_btnL2Flag, QStringLiteral("BackgroundFlagL2"));
        setButtonBackground(m_btnL1Flag, QString());
        setButtonBackground(m_btnDone, QStringLiteral("DoneOrange"));
        m_languageViewMode = 4;
        m_languages = m_linguist ? m_linguist->translationTargetLanguages() : QList<KLLanguage*>();
        m_pickedLanguage = node ? node->l2() : nullptr;
    } else {
        setButtonBackground(m_btnDone, QStringLiteral("DoneOrange"));
    }
    // The rows shown become the new side's full list.
    m_filteredLanguages = m_languages;
    reloadData();
}

void KLLanguageTableViewController::autoDetectLanguage(QObject*)
{
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    // An absent text1 is passed as an empty string.
    KLLanguage* found =
        node && m_linguist ? m_linguist->detectLanguageForString(node->text1().value_or(QString())) : nullptr;
    if (!found) {
        // Falls back to the shared configurator when viewDidLoad has not stored one.
        const KLConfigurator* c = m_configurator ? m_configurator : KLConfigurator::sharedInstance();
        Alert::show(view(), c->localize(QStringLiteral("AutoDetectFailTitle")),
                    c->localize(QStringLiteral("AutoDetectFailAlert")), c->localize(QStringLiteral("OK")));
        return;
    }
    // found is non-null only when node and m_linguist are, so both can be used here.
    m_linguist->setL1(found);
    node->setCodeL1(m_linguist->l1() ? m_linguist->l1()->code() : QString());
    // Mode 3 is set before the flag update, so the language 1 button receives the detected flag.
    // languageButtonSelected then restyles for the auto-detect button's tag and reloads the table.
    m_languageViewMode = 3;
    updateFlagsWithLanguage(found);
    languageButtonSelected(m_btnAutoDetect);
}

void KLLanguageTableViewController::updateFlagsWithLanguage(const KLLanguage* language)
{
    // No language gives an empty icon, which clears the flag. Modes other than 3 and 4 change no
    // button.
    const QIcon flag = language ? imageNamed(language->code()) : QIcon();
    if (m_languageViewMode == 3 && m_btnL1Flag)
        m_btnL1Flag->setIcon(flag);
    else if (m_languageViewMode == 4 && m_btnL2Flag)
        m_btnL2Flag->setIcon(flag);
}
