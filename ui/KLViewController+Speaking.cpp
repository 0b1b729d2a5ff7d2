// Speaking on the screen: the speak button speaks the active side of the pair or stops the speech under way;
// its image follows the synthesizer's reports.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "model/KLLanguage.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"

void KLViewController::speak(QObject*)
{
    // In editions that ask for it, the text-actions bubble closes before speaking starts.
    if (EditionTraits::current().dismissesTextActionsOnSpeak && m_textActionsPopover)
        m_textActionsPopover->dismiss();
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    const std::optional<QString> text = node ? node->activeText() : std::nullopt;
    // An absent or empty active text does nothing.
    if (!text || text->isEmpty())
        return;
    // While this screen's synthesizer speaks, the call stops it instead.
    if (m_synthesizer)
        m_synthesizer->speakText(*text, node->activeLanguage());
}

// Enables the button and its label only when the active side has non-empty text in a language with
// text-to-speech.
void KLViewController::refreshSpeakButton()
{
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    const std::optional<QString> text = node ? node->activeText() : std::nullopt;
    const KLLanguage* language = node ? node->activeLanguage() : nullptr;
    const bool canSpeak = text && !text->isEmpty() && language && language->hasTextToSpeechCapabality();
    if (m_btnSpeak)
        m_btnSpeak->setEnabled(canSpeak);
    if (m_lblSpeak)
        m_lblSpeak->setEnabled(canSpeak);
}

// Moves the observations to the node now in use. Returning early on the same node avoids
// registering its observers twice.
void KLViewController::followSpokenText()
{
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    if (node == m_spokenTextNode)
        return;
    // The old node's tokens are removed before the list is cleared, or those observers would keep
    // calling back.
    if (m_spokenTextNode)
        for (const KeyValueObservable::Token token : m_spokenTextObservations)
            m_spokenTextNode->removeObserver(token);
    m_spokenTextObservations.clear();
    m_spokenTextNode = node;
    if (!node)
        return;
    // A change to either text, either language code or the active side refreshes the speak button.
    for (const char* key : {"text1", "text2", "codeL1", "codeL2", "activeComponent"})
        m_spokenTextObservations.push_back(
            node->addObserver(QLatin1String(key), this,
                              [this](const QString&, const QVariant&, const QVariant&) { refreshSpeakButton(); }));
}

void KLViewController::speechSynthesizerDidStartSpeechUtterance(SpeechSynthesizer*, const SpeechUtterance&)
{
    // While speech runs, the button shows the stop image.
    setImage(QStringLiteral("StopPlaying"), m_btnSpeak, true, false);
}

void KLViewController::speechSynthesizerDidCancelSpeechUtterance(SpeechSynthesizer*, const SpeechUtterance&)
{
    // Cancelled and finished speech both put the play image back.
    setImage(QStringLiteral("Play"), m_btnSpeak, true, false);
}

void KLViewController::speechSynthesizerDidFinishSpeechUtterance(SpeechSynthesizer*, const SpeechUtterance&)
{
    setImage(QStringLiteral("Play"), m_btnSpeak, true, false);
}
