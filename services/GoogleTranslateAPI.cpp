#include "services/GoogleTranslateAPI.h"

#include "config/Settings.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/LoneSurrogates.h"
#include "platform/ReplyLimits.h"
#include "platform/ServiceAddress.h"
#include "services/HtmlToText.h"
#include "services/LanguageCodeMap.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

namespace {

std::optional<QSslConfiguration>& sslConfigurationForTesting()
{
    static std::optional<QSslConfiguration> configuration;
    return configuration;
}

// One manager for every request, so connections to the service are reused; it goes with the application.
QNetworkAccessManager* networkAccessManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

// A time setting in seconds as milliseconds: the default when unset or not positive, at most a day.
int milliseconds(const SettingKey<double>& key, double fallbackSeconds)
{
    const double seconds = Settings::get(key);
    const double chosen = seconds > 0 ? seconds : fallbackSeconds;
    return static_cast<int>(std::min(chosen * 1000.0, 24.0 * 3600.0 * 1000.0));
}

// The translated text of a reply: data.translations[0].translatedText; nullopt when any step is missing or the
// text is not a string. An empty string is a translation: the service sends it for a text with nothing to translate.
std::optional<QString> translatedText(const QJsonDocument& document)
{
    const QJsonArray translations =
        document.object().value(QLatin1String("data")).toObject().value(QLatin1String("translations")).toArray();
    if (translations.isEmpty())
        return std::nullopt;
    const QJsonValue text = translations.first().toObject().value(QLatin1String("translatedText"));
    if (!text.isString())
        return std::nullopt;
    return text.toString();
}
}

GoogleTranslateAPI::GoogleTranslateAPI()
    : m_langdic(LanguageCodeMap::forFile(
        Bundle::main().pathForResource(QStringLiteral("GoogleTranslateAPILang"), QStringLiteral("map"))))
{}

GoogleTranslateAPI::~GoogleTranslateAPI() = default;

QHash<QString, QString> GoogleTranslateAPI::parseLanguageMap(const QString& text)
{
    return LanguageCodeMap::parse(text);
}

namespace {
// The bytes sent as they are: letters, digits and - . _ ~. A table: a long text is mostly letters and spaces,
// mixed too finely for a chain of tests to guess well.
constexpr std::array<bool, 256> kUnreserved = [] {
    std::array<bool, 256> unreserved{};
    for (int c = 0; c < 256; ++c)
        unreserved[static_cast<size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                             || c == '-' || c == '.' || c == '_' || c == '~';
    return unreserved;
}();

qsizetype percentEncodedSize(QByteArrayView utf8)
{
    qsizetype size = utf8.size();
    for (const char c : utf8)
        size += kUnreserved[static_cast<unsigned char>(c)] ? 0 : 2;
    return size;
}

// Appends the bytes with every byte but letters, digits and - . _ ~ written as %XX; `encodedSize` is their
// percentEncodedSize. Sized exactly: a long text's body is large, and memory reserved beyond it is faulted in for
// nothing.
void appendPercentEncoded(QByteArray& out, QByteArrayView utf8, qsizetype encodedSize)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const qsizetype start = out.size();
    const qsizetype end = start + encodedSize;
    // Each byte writes three places and moves on by one or three, without a branch; the two places past the end
    // that the last byte may write are cut off after.
    out.resize(end + 2);
    char* write = out.data() + start;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = kUnreserved[byte];
        write[0] = kept ? c : '%';
        write[1] = kHex[byte >> 4];
        write[2] = kHex[byte & 0xF];
        write += kept ? 1 : 3;
    }
    out.resize(end);
}
}

QString GoogleTranslateAPI::percentEncodeString(const QString& string)
{
    const QByteArray utf8 = string.toUtf8();
    QByteArray encoded;
    appendPercentEncoded(encoded, utf8, percentEncodedSize(utf8));
    return QString::fromLatin1(encoded);
}

QByteArray GoogleTranslateAPI::requestBody(const QString& key, const QString& sourceCode, const QString& targetCode,
                                           const QString& text)
{
    // Every value is encoded, the codes too: a code is a line of a file, and an ampersand or an equals sign in it
    // must not add fields of its own. Written once into one buffer of the exact size: the text may be long, and
    // every copy of it would cost as much again.
    const QByteArray keyBytes = key.toUtf8(), sourceBytes = sourceCode.toUtf8(), targetBytes = targetCode.toUtf8();
    const QByteArray textBytes = text.toUtf8();
    const qsizetype keySize = percentEncodedSize(keyBytes), textSize = percentEncodedSize(textBytes);
    const qsizetype sourceSize = percentEncodedSize(sourceBytes), targetSize = percentEncodedSize(targetBytes);
    QByteArray body;
    body.reserve(std::char_traits<char>::length("key=&source=&target=&q=") + keySize + sourceSize + targetSize
                 + textSize + 2); // the encoder's two places of slack
    body += "key=";
    appendPercentEncoded(body, keyBytes, keySize);
    body += "&source=";
    appendPercentEncoded(body, sourceBytes, sourceSize);
    body += "&target=";
    appendPercentEncoded(body, targetBytes, targetSize);
    body += "&q=";
    appendPercentEncoded(body, textBytes, textSize);
    return body;
}

QUrl GoogleTranslateAPI::serviceUrl()
{
    QUrl url;
    // A refused setting fails the request: falling back to the public host would send the key somewhere the
    // user did not choose.
    const QString base = Settings::get(Settings::googleTranslateAPIBaseURL).trimmed();
    if (!base.isEmpty()) {
        url = QUrl(base, QUrl::StrictMode);
        if (!ServiceAddress::isAcceptable(url)) {
            qCWarning(lcServices) << Settings::googleTranslateAPIBaseURL.key()
                                  << "is not an https address (or http on this machine)";
            return {};
        }
    } else {
        const QString host = Settings::get(Settings::googleTranslateAPIHost).trimmed();
        url =
            QUrl(QStringLiteral("https://") + (host.isEmpty() ? QLatin1String(kDefaultHost) : host), QUrl::StrictMode);
        if (!ServiceAddress::isAcceptable(url) || !url.path().isEmpty()) {
            qCWarning(lcServices) << Settings::googleTranslateAPIHost.key() << "is not a host name";
            return {};
        }
    }
    url.setPath(QLatin1String(kPath));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

void GoogleTranslateAPI::setSslConfigurationForTesting(const std::optional<QSslConfiguration>& configuration)
{
    sslConfigurationForTesting() = configuration;
    // Open connections keep the TLS settings they were made with.
    networkAccessManager()->clearConnectionCache();
}

bool GoogleTranslateAPI::translate(const std::optional<QString>& text, const std::optional<QString>& sourceLang,
                                   const std::optional<QString>& destLang, GoogleTranslateAPIDelegate* delegate)
{
    if (m_used) {
        qCWarning(lcServices) << "a translation request object serves one translation only";
        return false;
    }
    m_used = true;

    if (sourceLang && destLang && *sourceLang == *destLang) {
        if (delegate)
            delegate->translateDidFinished(this, text);
        deleteLater();
        return true;
    }

    const QString sourceCode = sourceLang ? m_langdic.value(*sourceLang) : QString();
    const QString targetCode = destLang ? m_langdic.value(*destLang) : QString();
    const QByteArray body = requestBody(m_apiKey, sourceCode, targetCode, text.value_or(QString()));
    m_sourceLength = text ? text->size() : 0;

    const QUrl url = serviceUrl();
    m_delegate.set(delegate);
    if (url.isEmpty()) {
        // Reported on a later turn, as every other failure is.
        QTimer::singleShot(0, this, [this] {
            GoogleTranslateAPIError failure;
            failure.kind = GoogleTranslateAPIError::Kind::RefusedAddress;
            const bool base = !Settings::get(Settings::googleTranslateAPIBaseURL).trimmed().isEmpty();
            failure.localizedDescription = ServiceAddress::refusal(base ? Settings::googleTranslateAPIBaseURL.key()
                                                                        : Settings::googleTranslateAPIHost.key());
            reportFailure(failure);
        });
        return true;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("X-HTTP-Method-Override", "GET");
    ReplyLimits::askForIdentityEncoding(request);
    request.setTransferTimeout(milliseconds(Settings::googleTranslateAPITimeout, kDefaultTimeoutSeconds));
    // The body carries the key: it goes to the configured host and nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (sslConfigurationForTesting())
        request.setSslConfiguration(*sslConfigurationForTesting());

    m_responsebodydata.clear();

    QNetworkReply* reply = networkAccessManager()->post(request, body);
    reply->setParent(this);
    new ReplyLimits(reply, kMaxReplyBytes, milliseconds(Settings::googleTranslateAPIDeadline, kDefaultDeadlineSeconds));
    m_connection = reply;
    connect(reply, &QNetworkReply::uploadProgress, this, &GoogleTranslateAPI::connectionDidSendBodyData);
    connect(reply, &QNetworkReply::finished, this, &GoogleTranslateAPI::connectionDidFinishLoading);
    return true;
}

void GoogleTranslateAPI::connectionDidSendBodyData(qint64 totalBytesWritten, qint64 totalBytesExpectedToWrite)
{
    GoogleTranslateAPIDelegate* target = delegate();
    if (!target || totalBytesExpectedToWrite <= 0 || !m_connection)
        return;
    target->translateProgress(this, totalBytesWritten < totalBytesExpectedToWrite
                                        ? QStringLiteral("Sending ocr text to translate...")
                                        : QStringLiteral("Translating..."));
}

void GoogleTranslateAPI::connectionDidFinishLoading()
{
    QNetworkReply* reply = m_connection;
    if (!reply)
        return;
    // The limits read the body as it arrived, so a reply past the limit never fills the memory.
    ReplyLimits* limits = ReplyLimits::of(reply);
    m_responsebodydata = limits->takeBody();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QNetworkReply::NetworkError error = reply->error();

    const ReplyLimits::Breach breach = limits->breach();
    if (breach != ReplyLimits::Breach::None) {
        GoogleTranslateAPIError failure;
        failure.httpStatus = status;
        if (breach == ReplyLimits::Breach::TooLarge) {
            failure.kind = GoogleTranslateAPIError::Kind::TooLarge;
            failure.localizedDescription =
                QStringLiteral("The translation service sent a reply far larger than any translation.");
        } else {
            failure.kind = GoogleTranslateAPIError::Kind::TimedOut;
            failure.localizedDescription = QStringLiteral("The translation service did not answer in time.");
        }
        reportFailure(failure);
        return;
    }
    // Network-level errors (below 200 in Qt's numbering) or no HTTP status at all: the transport failed.
    if (error != QNetworkReply::NoError && (status == 0 || error < QNetworkReply::ContentAccessDenied)) {
        GoogleTranslateAPIError failure;
        failure.httpStatus = status;
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
            // Nothing here aborts a request, so a cancelled one ran out of its transfer time.
            failure.kind = GoogleTranslateAPIError::Kind::TimedOut;
            failure.localizedDescription = QStringLiteral("The translation service did not answer in time.");
        } else {
            failure.kind = GoogleTranslateAPIError::Kind::Transport;
            failure.localizedDescription = reply->errorString();
        }
        reportFailure(failure);
        return;
    }
    if (status < 200 || status > 299) {
        reportFailure(errorFromServiceReply(status, serviceMessage(QJsonDocument::fromJson(m_responsebodydata))));
        return;
    }

    // Handed over, not shared: the bytes are let go as soon as they are parsed, before the text is made.
    const ReplyBody body = readReplyBody(std::exchange(m_responsebodydata, QByteArray()));
    switch (body.kind) {
    case ReplyBody::Kind::Unreadable: {
        GoogleTranslateAPIError failure;
        failure.kind = GoogleTranslateAPIError::Kind::UnreadableReply;
        failure.httpStatus = status;
        failure.localizedDescription = QStringLiteral("The translation service sent a reply that could not be read.");
        reportFailure(failure);
        return;
    }
    case ReplyBody::Kind::ServiceError:
        reportFailure(errorFromServiceReply(status, body.serviceMessage));
        return;
    case ReplyBody::Kind::Translation:
        if (body.text->size() > longestTranslation(m_sourceLength)) {
            qCWarning(lcServices) << "a translation of" << body.text->size() << "characters refused for a text of"
                                  << m_sourceLength;
            GoogleTranslateAPIError failure;
            failure.kind = GoogleTranslateAPIError::Kind::TooLong;
            failure.httpStatus = status;
            failure.localizedDescription =
                QStringLiteral("The translation service sent a translation far longer than the text sent.");
            reportFailure(failure);
            return;
        }
        reportFinished(body.text);
        return;
    }
}

GoogleTranslateAPI::ReplyBody GoogleTranslateAPI::readReplyBody(QByteArray bytes)
{
    // Checked, not decoded: the JSON reader decodes the one string wanted.
    const bool utf8 = QByteArrayView(bytes).isValidUtf8();
    QJsonParseError parseError;
    QJsonDocument document = utf8 ? QJsonDocument::fromJson(bytes, &parseError) : QJsonDocument();
    // A long reply is held three times over at its peak (bytes, parsed, text) unless each goes once it is used:
    // memory that grows and shrinks by that much each time is handed back to the system and faulted in again.
    bytes = QByteArray();
    if (!utf8 || parseError.error != QJsonParseError::NoError || document.isNull())
        return {ReplyBody::Kind::Unreadable, std::nullopt, {}};
    if (document.object().value(QLatin1String("error")).isObject())
        return {ReplyBody::Kind::ServiceError, std::nullopt, serviceMessage(document)};
    std::optional<QString> translated = translatedText(document);
    document = QJsonDocument();
    // Success without a translation in it is no answer to show: taken as empty, it would blank the translation.
    if (!translated)
        return {ReplyBody::Kind::Unreadable, std::nullopt, {}};
    return {ReplyBody::Kind::Translation, HtmlToText::convert(std::move(*translated)), {}};
}

QString GoogleTranslateAPI::serviceMessage(const QJsonDocument& reply)
{
    // The service's error object: {"error": {"code": 400, "message": "API key not valid. …", …}}
    return LoneSurrogates::replace(
        reply.object().value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString().trimmed());
}

GoogleTranslateAPIError GoogleTranslateAPI::errorFromServiceReply(int status, const QString& message) const
{
    GoogleTranslateAPIError failure;
    failure.kind = GoogleTranslateAPIError::Kind::Service;
    failure.httpStatus = status;
    QString description = message;
    if (!m_apiKey.isEmpty())
        description.replace(m_apiKey, QStringLiteral("…"), Qt::CaseInsensitive); // the key is never shown
    failure.localizedDescription =
        description.isEmpty() ? QStringLiteral("The translation service answered with an error (HTTP %1).").arg(status)
                              : readableServiceMessage(description);
    return failure;
}

QString GoogleTranslateAPI::readableServiceMessage(const QString& message)
{
    // The message comes from the peer and may be as long as a reply; an alert lays out every character of it.
    if (message.size() <= kLongestServiceMessage)
        return message;
    qsizetype cut = kLongestServiceMessage - 1; // room for the ellipsis
    if (message.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return message.first(cut).trimmed() + QChar(0x2026);
}

void GoogleTranslateAPI::reportFinished(const std::optional<QString>& text)
{
    GoogleTranslateAPIDelegate* target = delegate();
    finish();
    if (target)
        target->translateDidFinished(this, text);
}

void GoogleTranslateAPI::reportFailure(const GoogleTranslateAPIError& error)
{
    GoogleTranslateAPIDelegate* target = delegate();
    finish();
    if (target)
        target->translate(this, error);
}

void GoogleTranslateAPI::finish()
{
    if (m_connection) {
        m_connection->disconnect(this);
        m_connection->deleteLater();
    }
    m_connection = nullptr;
    m_responsebodydata = QByteArray();
    deleteLater();
}
