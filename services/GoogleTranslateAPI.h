#pragma once
#include "platform/DelegateHolder.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <optional>

class GoogleTranslateAPI;

// Why a translation request failed, with a text fit to show the user. Never holds the service key.
struct GoogleTranslateAPIError {
    enum class Kind {
        Transport,       // no connection, TLS, the connection lost mid-reply
        TimedOut,        // nothing arrived within the transfer time-out
        Service,         // the service answered with an HTTP error status or its error object
        UnreadableReply, // a successful status with a body that is not UTF-8 JSON or holds no translated text
        TooLarge,        // the reply is larger than any translation
        TooLong,         // the translation is far longer than any translation of the text sent; nothing is kept
        RefusedAddress,  // the configured service address is not one a key may be sent to; nothing was sent
    };
    Kind kind = Kind::Transport;
    int httpStatus = 0; // 0 when no status arrived
    QString localizedDescription;
};

// Receives the outcome of one request. Implementers should be QObjects: the request then skips a delegate that
// has gone away. A delegate that is not a QObject must outlive the request.
class GoogleTranslateAPIDelegate {
public:
    virtual ~GoogleTranslateAPIDelegate() = default;
    // The request ended with a translation (or was answered at once with the text given, absent when it was).
    virtual void translateDidFinished(GoogleTranslateAPI* request, const std::optional<QString>& text) = 0;
    virtual void translate(GoogleTranslateAPI* request, const GoogleTranslateAPIError& error) = 0;
    // A piece of the request body was sent.
    virtual void translateProgress(GoogleTranslateAPI* request, const QString& message) = 0;
};

// One translation through the translation web service (v2). Make it with new, set the key, call translate()
// once; it reports exactly one outcome to its delegate and then deletes itself.
//
// Settings: GoogleTranslateAPIHost (default translation.googleapis.com, always over HTTPS),
// GoogleTranslateAPIBaseURL (scheme and authority such as https://proxy.example:8443; plain http only to this
// machine, so the key never crosses a network in clear; an address refused by these rules fails the request),
// GoogleTranslateAPITimeout (seconds without any transfer before the request fails; default 30),
// GoogleTranslateAPIDeadline (seconds for the whole request, however it trickles; default 120).
class GoogleTranslateAPI : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/language/translate/v2";
    static constexpr const char* kDefaultHost = "translation.googleapis.com";
    static constexpr double kDefaultTimeoutSeconds = 30.0;
    static constexpr double kDefaultDeadlineSeconds = 120.0;
    // No translation reply comes near this; a larger one is refused before it fills the memory.
    static constexpr qint64 kMaxReplyBytes = 10 * 1024 * 1024;
    // The most of the service's own error message that is shown; a longer one is cut and ends with "…".
    static constexpr qsizetype kLongestServiceMessage = 300;

    // The longest translation taken for a text of `sourceLength` UTF-16 units: ten times as long, and a thousand
    // units more for short texts. No language writes a text ten times as long as another; what is longer is a
    // broken or hostile reply, refused before it reaches a text view.
    static constexpr qsizetype longestTranslation(qsizetype sourceLength) { return 10 * sourceLength + 1000; }
    // The service's message as it is shown: at most kLongestServiceMessage characters, "…" where it was cut.
    static QString readableServiceMessage(const QString& message);

    // Reads the translation-code map from the bundle.
    GoogleTranslateAPI();
    ~GoogleTranslateAPI() override;

    const QString& API_key() const { return m_apiKey; }
    void setAPI_key(const QString& key) { m_apiKey = key; }
    GoogleTranslateAPIDelegate* delegate() const { return m_delegate.get(); }
    // The request in flight; null before it is sent and once its outcome has been reported.
    QNetworkReply* connection() const { return m_connection; }
    // Simple language name (ENGLISH, CHINESE_SIMPLIFIED …) → the service's language code.
    const QHash<QString, QString>& langdic() const { return m_langdic; }

    // Equal names (both present) answer at once with the unchanged text, before this returns, and send nothing.
    // Otherwise builds and sends the request. False only when this object was already used.
    bool translate(const std::optional<QString>& text, const std::optional<QString>& sourceLang,
                   const std::optional<QString>& destLang, GoogleTranslateAPIDelegate* delegate);

    // UTF-8 bytes; letters, digits and - . _ ~ stay, every other byte becomes %XX (upper-case hex).
    static QString percentEncodeString(const QString& string);
    // "key=…&source=…&target=…&q=…" as sent, every value percent-encoded.
    static QByteArray requestBody(const QString& key, const QString& sourceCode, const QString& targetCode,
                                  const QString& text);
    // Where requests go, from the settings; empty when a setting names an address that is refused.
    static QUrl serviceUrl();
    // The map file's text turned into the map: exactly two parts at single spaces make an entry, later wins.
    static QHash<QString, QString> parseLanguageMap(const QString& text);

    // What the body of a reply with a successful status holds: the translated text converted to plain text, the
    // service's error object, or nothing usable (not UTF-8 JSON, or no translatedText string where the service
    // puts it).
    struct ReplyBody {
        enum class Kind { Translation, ServiceError, Unreadable };
        Kind kind = Kind::Unreadable;
        std::optional<QString> text; // present exactly for a translation
        QString serviceMessage;      // the error object's message, trimmed; empty when it has none
    };
    static ReplyBody readReplyBody(QByteArray bytes);

    // Tests: TLS settings for the requests (for example a test certificate authority); nullopt for the default.
    static void setSslConfigurationForTesting(const std::optional<QSslConfiguration>& configuration);

private:
    void connectionDidSendBodyData(qint64 totalBytesWritten, qint64 totalBytesExpectedToWrite);
    void connectionDidFinishLoading();
    void reportFinished(const std::optional<QString>& text);
    void reportFailure(const GoogleTranslateAPIError& error);
    void finish();
    GoogleTranslateAPIError errorFromServiceReply(int status, const QString& message) const;
    static QString serviceMessage(const QJsonDocument& reply);

    QString m_apiKey;
    DelegateHolder<GoogleTranslateAPIDelegate> m_delegate;
    QPointer<QNetworkReply> m_connection;
    QByteArray m_responsebodydata;
    QHash<QString, QString> m_langdic;
    qsizetype m_sourceLength = 0;
    bool m_used = false;
};
