#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class DictationTransaction;
class Earcon;
class QNetworkAccessManager;
class SpeechTransactionListener;

// An open session with the cloud speech-recognition service: where it is, the application key, and the
// earcons every transaction plays. One dictation transaction runs at a time in the whole process.
class SpeechSession : public std::enable_shared_from_this<SpeechSession> {
public:
    enum class EndOfSpeech { None = 1, Long = 3 };

    // None when the address or the key is missing, the address lacks its application id (user part) or host,
    // its scheme is neither the TLS scheme word nor the plain one, or the key is not hexadecimal of even length.
    static std::shared_ptr<SpeechSession> open(const QUrl& address, const QString& appKey);
    ~SpeechSession();

    void setStartEarcon(std::shared_ptr<Earcon> earcon) { m_startEarcon = std::move(earcon); }
    void setEndEarcon(std::shared_ptr<Earcon> earcon) { m_endEarcon = std::move(earcon); }
    void setCancelEarcon(std::shared_ptr<Earcon> earcon) { m_cancelEarcon = std::move(earcon); }
    const std::shared_ptr<Earcon>& startEarcon() const { return m_startEarcon; }
    const std::shared_ptr<Earcon>& endEarcon() const { return m_endEarcon; }
    const std::shared_ptr<Earcon>& cancelEarcon() const { return m_cancelEarcon; }

    // Starts a transaction of the type "dictation" with the end-of-speech mode (1 none, 3 long) and the language
    // code; its reports go to the listener (a QObject, which also owns it). None when refused: another type,
    // another mode, an empty language code. A transaction still running elsewhere is cancelled first.
    DictationTransaction* startTransaction(const QString& type, int endOfSpeechMode, const QString& languageCode,
                                           SpeechTransactionListener* listener);

    const QString& applicationId() const { return m_applicationId; }
    // Where recognition requests go: the base-address setting when set, else the address's host and port;
    // empty when the setting names an address that is refused.
    QUrl serviceUrl() const;
    // The setting SpeechServiceTimeout unless set here.
    int transferTimeoutMs() const;
    void setTransferTimeoutMs(int ms) { m_transferTimeoutMs = ms; }

private:
    friend class DictationTransaction;
    SpeechSession() = default;
    QNetworkAccessManager* network();
    const QByteArray& credential() const { return m_credential; }

    QString m_applicationId;
    QUrl m_endpoint;
    QByteArray m_credential; // sent in a header; never logged
    std::optional<int> m_transferTimeoutMs;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<Earcon> m_startEarcon;
    std::shared_ptr<Earcon> m_endEarcon;
    std::shared_ptr<Earcon> m_cancelEarcon;
};
