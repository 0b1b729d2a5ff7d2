#include "platform/speech/SpeechServiceSettings.h"

#include "platform/UserDefaults.h"

namespace SpeechServiceSettings {
namespace {
QString setting(const char* key, const char* fallback)
{
    const QString value = UserDefaults::standard().stringForKey(QLatin1String(key)).trimmed();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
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
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return {};
    return url;
}
}
