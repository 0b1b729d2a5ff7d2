/*
 * Opens a speech session from an address whose user part is the application id and whose scheme
 * chooses TLS or plain HTTP, and starts dictation transactions on it. open validates the address
 * and the key before building anything, and turns the hexadecimal key into the credential sent in
 * a header. serviceUrl reads the base-address setting on each call, so a changed setting applies
 * to the next request. The network manager is created on first use. A process-wide guarded pointer
 * tracks the running transaction: starting a new one cancels the previous one.
 */
#include "platform/speech/SpeechSession.h"

#include "platform/speech/DictationTransaction.h"
#include "platform/speech/SpeechServiceSettings.h"
#include "platform/speech/SpeechTransactionListener.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>

namespace {
QPointer<DictationTransaction>& runningTransaction()
{
    // A QPointer becomes null by itself when the transaction it points to is destroyed, so a
    // finished transaction is never cancelled again.
    static QPointer<DictationTransaction> running;
    return running;
}

bool isPrintableAscii(const QByteArray& bytes)
{
    // Only '!' through '~' pass: spaces, control bytes and bytes of 0x80 and above (negative as
    // char) all fail.
    for (const char c : bytes)
        if (c < 0x21 || c > 0x7e)
            return false;
    // An empty decoding fails, so the key is then sent as given.
    return !bytes.isEmpty();
}
}

std::shared_ptr<SpeechSession> SpeechSession::open(const QUrl& address, const QString& appKey)
{
    // Only whole pairs of hex digits match: "a1B2" passes, while "abc" (odd length) fails.
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
    if (!address.isValid() || address.isEmpty() || appKey.isEmpty() || !hex.match(appKey).hasMatch())
        return nullptr;
    const QString scheme = address.scheme().toLower();
    // Matched against the configurable TLS scheme word, but the endpoint built below always uses
    // https.
    const bool tls = scheme == SpeechServiceSettings::tlsScheme();
    if (!tls && scheme != SpeechServiceSettings::plainScheme())
        return nullptr;
    if (address.userName().isEmpty() || address.host().isEmpty())
        return nullptr;

    std::shared_ptr<SpeechSession> session(new SpeechSession());
    session->m_applicationId = address.userName();
    session->m_endpoint.setScheme(tls ? QStringLiteral("https") : QStringLiteral("http"));
    session->m_endpoint.setHost(address.host());
    // When the address names no port, the scheme's default is used: 443 for TLS, 80 for plain.
    session->m_endpoint.setPort(address.port(tls ? 443 : 80));
    // The key is the hexadecimal form of the service's key; a key whose bytes would not fit in a header
    // goes as it was given.
    const QByteArray decoded = QByteArray::fromHex(appKey.toLatin1());
    // For example, "4142" decodes to "AB", which is sent. "0a0b" decodes to two control bytes, so
    // the hexadecimal text itself is sent.
    session->m_credential = isPrintableAscii(decoded) ? decoded : appKey.toLatin1();
    return session;
}

SpeechSession::~SpeechSession() = default;

QUrl SpeechSession::serviceUrl() const
{
    const std::optional<QUrl> base = SpeechServiceSettings::baseUrlOverride();
    if (!base)
        return {};
    return base->isEmpty() ? m_endpoint : *base;
}

int SpeechSession::transferTimeoutMs() const
{
    // A value set on the session, even 0, takes precedence over the setting.
    return m_transferTimeoutMs ? *m_transferTimeoutMs : SpeechServiceSettings::transferTimeoutMs();
}

QNetworkAccessManager* SpeechSession::network()
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return m_network.get();
}

DictationTransaction* SpeechSession::startTransaction(const QString& type, int endOfSpeechMode,
                                                      const QString& languageCode, SpeechTransactionListener* listener)
{
    // The dynamic_cast refuses both a null listener and one that is not a QObject.
    if (type != QLatin1String("dictation") || languageCode.trimmed().isEmpty() || !dynamic_cast<QObject*>(listener))
        return nullptr;
    if (endOfSpeechMode != static_cast<int>(EndOfSpeech::None)
        && endOfSpeechMode != static_cast<int>(EndOfSpeech::Long))
        return nullptr;
    if (DictationTransaction* previous = runningTransaction())
        previous->cancel();
    auto* transaction =
        new DictationTransaction(shared_from_this(), static_cast<EndOfSpeech>(endOfSpeechMode), languageCode, listener);
    runningTransaction() = transaction;
    return transaction;
}
