#include "platform/speech/SpeechServiceSettings.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QHostAddress>

namespace SpeechServiceSettings {
namespace {
QString setting(const char* key, const char* fallback)
{
    const QString value = UserDefaults::standard().stringForKey(QLatin1String(key)).trimmed();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
}

QString host() { return setting("SpeechServiceHost", "speech.googleapis.com"); }

QString tlsScheme() { return setting("SpeechServiceTLSScheme", "https").toLower(); }

QString plainScheme() { return QStringLiteral("http"); }

QUrl baseUrlOverride()
{
    const QUrl url(UserDefaults::standard().stringForKey(QStringLiteral("SpeechServiceBaseURL")).trimmed());
    if (!url.isValid() || url.host().isEmpty())
        return {};
    if (url.scheme() == QLatin1String("https"))
        return url;
    // The key rides in a header: in clear only to this machine.
    if (url.scheme() == QLatin1String("http") && isLoopbackHost(url.host()))
        return url;
    qCWarning(lcPlatform) << "SpeechServiceBaseURL is not an https address (or http on this machine); ignored";
    return {};
}
}
