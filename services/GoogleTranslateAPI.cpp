#include "services/GoogleTranslateAPI.h"

#include "config/Settings.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "services/HtmlToText.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <algorithm>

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

// Text decoded strictly: nullopt when the bytes are not valid UTF-8.
std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A base address carries a scheme and an authority only. Plain http is accepted for this machine alone,
// so the key never travels in clear over a network.
bool isAcceptableBase(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

int transferTimeoutMs()
{
    const double seconds = Settings::get(Settings::googleTranslateAPITimeout);
    const double chosen = seconds > 0 ? seconds : GoogleTranslateAPI::kDefaultTimeoutSeconds;
    return static_cast<int>(std::min(chosen * 1000.0, 24.0 * 3600.0 * 1000.0));
}

// The translated text of a reply: data.translations[0].translatedText; nullopt when any step is missing.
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
{
    const QString path =
        Bundle::main().pathForResource(QStringLiteral("GoogleTranslateAPILang"), QStringLiteral("map"));
    QFile file(path);
    std::optional<QString> text;
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        text = decodeUtf8(file.readAll());
    if (!text) {
        qCWarning(lcServices).noquote()
            << QStringLiteral("Failed to load [%1]").arg(path.isEmpty() ? QStringLiteral("(null)") : path);
        text = QString();
    }
    m_langdic = parseLanguageMap(*text);
}

GoogleTranslateAPI::~GoogleTranslateAPI() = default;

QHash<QString, QString> GoogleTranslateAPI::parseLanguageMap(const QString& text)
{
    QHash<QString, QString> map;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 2)
            map.insert(parts.at(0), parts.at(1));
    }
    return map;
}

GoogleTranslateAPIDelegate* GoogleTranslateAPI::delegate() const
{
    return (m_delegateIsObject && !m_delegateObject) ? nullptr : m_delegate;
}

QString GoogleTranslateAPI::percentEncodeString(const QString& string)
{
    // Qt keeps exactly the unreserved characters (letters, digits, - . _ ~) and writes upper-case hex.
    return QString::fromLatin1(string.toUtf8().toPercentEncoding());
}

QByteArray GoogleTranslateAPI::requestBody(const QString& key, const QString& sourceCode, const QString& targetCode,
                                           const QString& text)
{
    return QStringLiteral("key=%1&source=%2&target=%3&q=%4")
        .arg(percentEncodeString(key), sourceCode, targetCode, percentEncodeString(text))
        .toUtf8();
}

QUrl GoogleTranslateAPI::serviceUrl()
{
    QUrl url;
    const QString base = Settings::get(Settings::googleTranslateAPIBaseURL).trimmed();
    if (!base.isEmpty()) {
        url = QUrl(base, QUrl::StrictMode);
        if (!isAcceptableBase(url)) {
            qCWarning(lcServices) << Settings::googleTranslateAPIBaseURL.key()
                                  << "is not an https address (or http on this machine); using the host setting";
            url.clear();
        }
    }
    if (url.isEmpty()) {
        const QString host = Settings::get(Settings::googleTranslateAPIHost).trimmed();
        url =
            QUrl(QStringLiteral("https://") + (host.isEmpty() ? QLatin1String(kDefaultHost) : host), QUrl::StrictMode);
        if (!isAcceptableBase(url) || !url.path().isEmpty()) {
            qCWarning(lcServices) << Settings::googleTranslateAPIHost.key() << "is not a host name; using"
                                  << kDefaultHost;
            url = QUrl(QStringLiteral("https://") + QLatin1String(kDefaultHost));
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

    QNetworkRequest request(serviceUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("X-HTTP-Method-Override", "GET");
    request.setTransferTimeout(transferTimeoutMs());
    // The body carries the key: it goes to the configured host and nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (sslConfigurationForTesting())
        request.setSslConfiguration(*sslConfigurationForTesting());

    m_responsebodydata.clear();
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;

    QNetworkReply* reply = networkAccessManager()->post(request, body);
    reply->setParent(this);
    m_connection = reply;
    connect(reply, &QNetworkReply::uploadProgress, this, &GoogleTranslateAPI::connectionDidSendBodyData);
    connect(reply, &QNetworkReply::readyRead, this, &GoogleTranslateAPI::connectionDidReceiveData);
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

void GoogleTranslateAPI::connectionDidReceiveData()
{
    if (m_connection && m_connection->isOpen())
        m_responsebodydata += m_connection->readAll();
}

void GoogleTranslateAPI::connectionDidFinishLoading()
{
    QNetworkReply* reply = m_connection;
    if (!reply)
        return;
    if (reply->isOpen())
        m_responsebodydata += reply->readAll();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QNetworkReply::NetworkError error = reply->error();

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
        reportFailure(errorFromServiceReply(status));
        return;
    }

    const std::optional<QString> text = decodeUtf8(m_responsebodydata);
    QJsonParseError parseError;
    const QJsonDocument document = text ? QJsonDocument::fromJson(m_responsebodydata, &parseError) : QJsonDocument();
    if (!text || parseError.error != QJsonParseError::NoError || document.isNull()) {
        GoogleTranslateAPIError failure;
        failure.kind = GoogleTranslateAPIError::Kind::UnreadableReply;
        failure.httpStatus = status;
        failure.localizedDescription = QStringLiteral("The translation service sent a reply that could not be read.");
        reportFailure(failure);
        return;
    }
    if (document.object().value(QLatin1String("error")).isObject()) {
        reportFailure(errorFromServiceReply(status));
        return;
    }
    const std::optional<QString> translated = translatedText(document);
    reportFinished(translated ? std::optional<QString>(HtmlToText::convert(*translated)) : std::nullopt);
}

GoogleTranslateAPIError GoogleTranslateAPI::errorFromServiceReply(int status) const
{
    GoogleTranslateAPIError failure;
    failure.kind = GoogleTranslateAPIError::Kind::Service;
    failure.httpStatus = status;
    // The service's error object: {"error": {"code": 400, "message": "API key not valid. …", …}}
    const QJsonValue message = QJsonDocument::fromJson(m_responsebodydata)
                                   .object()
                                   .value(QLatin1String("error"))
                                   .toObject()
                                   .value(QLatin1String("message"));
    QString description = message.toString().trimmed();
    if (!m_apiKey.isEmpty())
        description.replace(m_apiKey, QStringLiteral("…")); // the key is never shown
    failure.localizedDescription =
        description.isEmpty() ? QStringLiteral("The translation service answered with an error (HTTP %1).").arg(status)
                              : description;
    return failure;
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
