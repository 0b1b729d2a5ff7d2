#pragma once
#include "platform/DelegateHolder.h"
#include "platform/speech/DictationTransaction.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/SpeechTransactionListener.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class KLConfigurator;
class KLLanguage;
class KLRecognizer;
class SpeechSession;

// Receives the course and outcome of each dictation. Implementers should be QObjects: the recognizer then
// forgets a delegate that is destroyed. A delegate that is not a QObject must clear itself before it goes.
class KLRecognizerDelegate {
public:
    virtual ~KLRecognizerDelegate() = default;
    virtual void recognizerDidBeginRecording(KLRecognizer* recognizer) {}
    virtual void recognizerDidFinishRecording(KLRecognizer* recognizer) {}
    // didFinishWithResults: the recognised text, absent when the service gave none.
    virtual void recognizer(KLRecognizer* recognizer, const std::optional<QString>& results) = 0;
    // didFinishWithError:suggestion:
    virtual void recognizer(KLRecognizer* recognizer, const SpeechError& error,
                            const std::optional<QString>& suggestion) = 0;
};

// Dictation through the cloud speech-recognition client: one session, one transaction at a time, and the
// state the listen button follows: 0 idle, 1 requested, 2 recording, 3 recording finished.
class KLRecognizer : public QObject, public SpeechTransactionListener {
    Q_OBJECT
public:
    enum State : int { Idle = 0, Requested = 1, Recording = 2, Processing = 3 };

    static KLRecognizer* sharedInstance();
    static void resetForTesting();

    // Re-initialises the shared instance: a new session for provider 0, state 0, new earcons. A dictation
    // under way goes on in its own session and keeps its state.
    KLRecognizer* initWithSpeechProvider(int provider);
    void recognizeSpeechInLanguage(const KLLanguage* language);
    void stopRecognition();
    void cancelRecognition();
    float audioLevel() const;
    void initializeASRSoundEffects();

    State state() const { return m_state; }
    void setState(State state) { m_state = state; }
    int provider() const { return m_provider; }
    void setProvider(int provider) { m_provider = provider; }
    KLRecognizerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KLRecognizerDelegate* delegate) { m_delegate.set(delegate); }
    // The delegate the dictation under way (or the last one) reports to: the delegate when it was asked for.
    KLRecognizerDelegate* reportsTo() const { return m_reportsTo.get(); }
    // The dictation's further reports go to `delegate`: a scene that closes hands its dictation to the scene
    // beneath, so that the result is not lost with it.
    void setReportsTo(KLRecognizerDelegate* delegate) { m_reportsTo.set(delegate); }
    const std::shared_ptr<SpeechSession>& session() const { return m_session; }
    DictationTransaction* nuanceRecognizer() const { return m_nuanceRecognizer; }
    KLConfigurator* configurator() const { return m_configurator; }

    // The session address: TLS scheme word, the application id as user part, the service host, port 443.
    static QString serviceAddress(const QString& applicationId);

private:
    KLRecognizer() = default;
    void transactionDidBeginRecording(DictationTransaction* transaction) override;
    void transactionDidFinishRecording(DictationTransaction* transaction) override;
    void transactionDidFinishWithResult(DictationTransaction* transaction, const std::optional<QString>& text) override;
    void transactionDidFail(DictationTransaction* transaction, const SpeechError& error,
                            const std::optional<QString>& suggestion) override;
    bool isCurrent(DictationTransaction* transaction) const;
    void failToStart(quint64 request);

    State m_state = Idle;
    int m_provider = 0;
    DelegateHolder<KLRecognizerDelegate> m_delegate;
    // The delegate when the current dictation was asked for: its reports go there, so a screen that loads
    // meanwhile and takes the recognizer (the editing scene) does not take over a dictation it did not start.
    DelegateHolder<KLRecognizerDelegate> m_reportsTo;
    std::shared_ptr<SpeechSession> m_session;
    QPointer<DictationTransaction> m_nuanceRecognizer;
    KLConfigurator* m_configurator = nullptr;
    quint64 m_requests = 0; // counts dictation requests, so a late start failure cannot touch a newer one
};
