/*
 * Speaks a text in a language's eSpeak voice at the rate and volume read from the settings. Each
 * utterance gets a new SpeechSynthesizer, which replaces the previous one. The synthesizer's
 * started, cancelled and finished signals are passed on to the current delegate. A call while
 * speech is under way stops that speech instead of starting new speech.
 */
#include "services/KLSynthesizer.h"

#include "config/Settings.h"
#include "model/KLLanguage.h"

namespace {
// Base rates on the synthesizer's scale, as the newest platform versions read them: the base is doubled.
constexpr float kFastBase = 0.4f;
constexpr float kNormalBase = 0.2f;
constexpr float kRateFactor = 2.0f;
}

KLSynthesizer::KLSynthesizer(QObject* parent) : QObject(parent) {}

float KLSynthesizer::rateFromSettings()
{
    const qint64 voiceSpeed = Settings::get(Settings::voiceSpeed);
    // voiceSpeed 3 picks the fast base, 1 the utterance's minimum rate, any other value 0.2; a
    // nonzero ttsSpeed overrides all of them. For example, voiceSpeed 2 with ttsSpeed 0 gives 0.2
    // × 2 = 0.4, and ttsSpeed 0.3 gives 0.6.
    float base = voiceSpeed == 3 ? kFastBase : voiceSpeed == 1 ? SpeechUtterance::kMinimumRate : kNormalBase;
    const float ttsSpeed = Settings::get(Settings::ttsSpeed);
    if (ttsSpeed != 0.0f)
        base = ttsSpeed;
    return base * kRateFactor;
}

float KLSynthesizer::volumeFromSettings()
{
    const float volume = Settings::get(Settings::voiceVolume);
    // A stored 0 counts as unset and gives full volume 1.0.
    return volume == 0.0f ? 1.0f : volume;
}

void KLSynthesizer::speakText(const QString& text, const KLLanguage* language)
{
    // Without a language, or without speech for it, nothing happens.
    if (!language || !language->hasTextToSpeechCapabality())
        return;
    // A call while speaking acts as a stop toggle: the running speech ends and the new text is not
    // spoken.
    if (m_synthesizer && m_synthesizer->isSpeaking()) {
        m_synthesizer->stopSpeaking();
        return;
    }
    SpeechUtterance utterance;
    utterance.text = text;
    utterance.voice = EspeakEngine::voiceForLanguage(language->ttsCode());
    utterance.rate = rateFromSettings();
    utterance.volume = volumeFromSettings();

    // The new synthesizer replaces the previous one, which is destroyed together with its signal
    // connections.
    m_synthesizer = std::make_unique<SpeechSynthesizer>();
    // The two-space text is spoken without any report.
    if (text != QLatin1String("  ")) {
        SpeechSynthesizer* synthesizer = m_synthesizer.get();
        connect(synthesizer, &SpeechSynthesizer::started, this, [this](SpeechSynthesizer* s, const SpeechUtterance& u) {
            // The delegate is looked up when each signal fires, so a delegate changed after the
            // call still hears it.
            if (KLSynthesizerDelegate* d = delegate())
                d->speechSynthesizerDidStartSpeechUtterance(s, u);
        });
        connect(synthesizer, &SpeechSynthesizer::cancelled, this,
                [this](SpeechSynthesizer* s, const SpeechUtterance& u) {
                    if (KLSynthesizerDelegate* d = delegate())
                        d->speechSynthesizerDidCancelSpeechUtterance(s, u);
                });
        connect(synthesizer, &SpeechSynthesizer::finished, this,
                [this](SpeechSynthesizer* s, const SpeechUtterance& u) {
                    if (KLSynthesizerDelegate* d = delegate())
                        d->speechSynthesizerDidFinishSpeechUtterance(s, u);
                });
    }
    m_synthesizer->speakUtterance(utterance);
}

KLSynthesizerDelegate* KLSynthesizer::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void KLSynthesizer::setDelegate(KLSynthesizerDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}
