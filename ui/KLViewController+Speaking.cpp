// Speaking on the screen: the speak button speaks the active side of the pair or stops the speech under way;
// its image follows the synthesizer's reports.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"

void KLViewController::speak(QObject*)
{
    if (EditionTraits::current().dismissesTextActionsOnSpeak && m_textActionsPopover)
        m_textActionsPopover->dismiss();
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    const std::optional<QString> text = node ? node->activeText() : std::nullopt;
    if (!text || text->isEmpty())
        return;
    // While this screen's synthesizer speaks, the call stops it instead.
    if (m_synthesizer)
        m_synthesizer->speakText(*text, node->activeLanguage());
}

void KLViewController::speechSynthesizerDidStartSpeechUtterance(SpeechSynthesizer*, const SpeechUtterance&)
{
    setImage(QStringLiteral("StopPlaying"), m_btnSpeak, true, false);
}

void KLViewController::speechSynthesizerDidCancelSpeechUtterance(SpeechSynthesizer*, const SpeechUtterance&)
{
    setImage(QStringLiteral("Play"), m_btnSpeak, true, false);
}

void KLViewController::speechSynthesizerDidFinishSpeechUtterance(SpeechSynthesizer*, const SpeechUtterance&)
{
    setImage(QStringLiteral("Play"), m_btnSpeak, true, false);
}
