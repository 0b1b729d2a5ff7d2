#pragma once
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
    enum State { Idle = 0, Requested = 1, Recording = 2, Processing = 3 };

    static KLRecognizer* sharedInstance();
    static void resetForTesting();

    // Re-initialises the shared instance: a new session for provider 0, state 0, new earcons.
    KLRecognizer* initWithSpeechProvider(int provider);
    void recognizeSpeechInLanguage(const KLLanguage* language);
    void stopRecognition();
    void cancelRecognition();
    float audioLevel() const;
    void initializeASRSoundEffects();

    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    int provider() const { return m_provider; }
    void setProvider(int provider) { m_provider = provider; }
    KLRecognizerDelegate* delegate() const;
    void setDelegate(KLRecognizerDelegate* delegate);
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

    int m_state = Idle;
    int m_provider = 0;
    KLRecognizerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    std::shared_ptr<SpeechSession> m_session;
    QPointer<DictationTransaction> m_nuanceRecognizer;
    KLConfigurator* m_configurator = nullptr;
    quint64 m_requests = 0; // counts dictation requests, so a late start failure cannot touch a newer one
};
