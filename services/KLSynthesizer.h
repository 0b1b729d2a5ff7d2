#pragma once
#include "platform/DelegateHolder.h"
#include "platform/speech/SpeechSynthesizer.h"

#include <QObject>
#include <QPointer>
#include <QString>

class KLLanguage;

// Receives the start, cancel and finish of each spoken utterance. Every operation is optional.
// Implementers should be QObjects: the synthesizer then forgets a delegate that is destroyed.
class KLSynthesizerDelegate {
public:
    virtual ~KLSynthesizerDelegate() = default;
    virtual void speechSynthesizerDidStartSpeechUtterance(SpeechSynthesizer* synthesizer,
                                                          const SpeechUtterance& utterance)
    {}
    virtual void speechSynthesizerDidCancelSpeechUtterance(SpeechSynthesizer* synthesizer,
                                                           const SpeechUtterance& utterance)
    {}
    virtual void speechSynthesizerDidFinishSpeechUtterance(SpeechSynthesizer* synthesizer,
                                                           const SpeechUtterance& utterance)
    {}
};

// Speaks a text in a language's voice at the user's rate and volume, or stops the speech under way.
class KLSynthesizer : public QObject {
    Q_OBJECT
public:
    explicit KLSynthesizer(QObject* parent = nullptr);

    void speakText(const QString& text, const KLLanguage* language);

    KLSynthesizerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KLSynthesizerDelegate* delegate) { m_delegate.set(delegate); }
    // The synthesizer of the latest utterance; none before the first.
    SpeechSynthesizer* synthesizer() const { return m_synthesizer.get(); }

    // The rate and volume the settings give (voiceSpeed, TTSSpeed, voiceVolume).
    static float rateFromSettings();
    static float volumeFromSettings();

private:
    std::unique_ptr<SpeechSynthesizer> m_synthesizer;
    DelegateHolder<KLSynthesizerDelegate> m_delegate;
};
