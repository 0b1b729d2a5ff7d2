#pragma once
#include "model/KLNodeObserver.h"
#include "platform/DelegateHolder.h"
#include "services/GoogleTranslateAPI.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

class KLConfigurator;
class KLLanguage;
class KLNode;
class KLTranslator;

// Hears the results of the translator (the conversation screen). Implementers should be QObjects: the translator
// then skips a delegate that has gone away. A delegate that is not a QObject must outlive its translations.
class KLTranslatorDelegate {
public:
    virtual ~KLTranslatorDelegate() = default;
    // A translation arrived, or the unchanged text between languages of one name (absent when it was absent).
    // A reply without a translation is an error.
    virtual void translator(KLTranslator* translator, const std::optional<QString>& results) = 0;
    // The request failed; the error's description is fit to show under "Error".
    virtual void translator(KLTranslator* translator, const GoogleTranslateAPIError& error) = 0;
};

// Process-wide translation service: one request object per translation, the service key decoded for each one.
// Its canPerformTranslation flag follows the current pair through observation.
class KLTranslator : public QObject, public GoogleTranslateAPIDelegate, public KLNodeObserver {
    Q_OBJECT
public:
    static KLTranslator* sharedInstance();
    static void resetForTesting();

    // Starts one translation from language 1 into language 2; a missing language has no simple name. `pair` is the
    // translation pair the text was taken from: its answer belongs to that pair, wherever the screens have gone.
    // Same simple names: the delegate hears the unchanged text before this returns, and nothing is sent.
    void translate(const std::optional<QString>& text, const KLLanguage* language1, const KLLanguage* language2,
                   KLNode* pair = nullptr);

    KLTranslatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KLTranslatorDelegate* delegate) { m_delegate.set(delegate); }

    bool canPerformTranslation() const { return m_canPerformTranslation; }
    void setCanPerformTranslation(bool value) { m_canPerformTranslation = value; }

    // What one request asked for; the languages are catalogue objects, compared by identity.
    struct Request {
        std::optional<QString> text;
        const KLLanguage* from = nullptr;
        const KLLanguage* to = nullptr;
        // The pair the text was taken from; null when none was named or the pair has gone since.
        QPointer<KLNode> pair;
    };
    // Whether a request has been sent and its outcome has not been reported yet.
    bool isTranslating() const { return !m_requestsOut.isEmpty(); }
    // The requests whose outcome has not been reported yet, in the order they were sent.
    QList<Request> requestsOut() const;
    // The last request sent.
    const std::optional<Request>& lastRequest() const { return m_lastRequest; }
    // While the delegate hears an outcome: the request it answers; null otherwise.
    const Request* answeredRequest() const { return m_answered ? &*m_answered : nullptr; }
    // Whether there is a key to send: a request without one can only be refused by the service.
    bool hasKey() const { return !decodedAPIKey(m_key).trimmed().isEmpty(); }

    // The key as the configuration holds it: GoogleTranslateAPIKey from the environment, the settings or the
    // shipped resource, read once at creation.
    const QString& key() const { return m_key; }
    // Seven substitutions in table order, each on the result of the one before. A plain service key holds none
    // of the patterns and so comes through unchanged.
    static QString decodedAPIKey(const QString& codedKey);

    // Observation of the current pair's text1, text2, codeL1 and codeL2 (registered by the node manager).
    // Values as the pair's observation gives them: an absent text is an invalid QVariant.
    void observeValueForKeyPath(const QString& keyPath, const QVariant& oldValue, const QVariant& newValue) override;
    QObject* observingObject() override { return this; }

    // GoogleTranslateAPIDelegate: results are forwarded to the delegate as they are; progress is not reported.
    void translateDidFinished(GoogleTranslateAPI* request, const std::optional<QString>& text) override;
    void translate(GoogleTranslateAPI* request, const GoogleTranslateAPIError& error) override;
    void translateProgress(GoogleTranslateAPI* request, const QString& message) override;

private:
    KLTranslator();
    // Forgets a request that has reported and tells the delegate, naming the request meanwhile.
    void report(const GoogleTranslateAPI* request, const std::function<void(KLTranslatorDelegate*)>& tell);

    DelegateHolder<KLTranslatorDelegate> m_delegate;
    QString m_key;
    KLConfigurator* m_configurator = nullptr;
    bool m_canPerformTranslation = true;
    // Each request object out with what it asked for, in the order they were sent.
    QList<std::pair<const GoogleTranslateAPI*, Request>> m_requestsOut;
    std::optional<Request> m_lastRequest;
    std::optional<Request> m_answered;
};
