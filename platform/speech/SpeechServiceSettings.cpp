/*
 * Reads the speech-service settings from the user-defaults store, each falling back to a built-in
 * value when it is unset or blank. Strings are trimmed before the emptiness test. Durations are
 * stored in seconds and returned as milliseconds, capped at one day. The base-address override is
 * the one setting that can refuse: ServiceAddress::isAcceptable checks it, and a refused address
 * yields nullopt rather than any default.
 */
#include "platform/speech/SpeechServiceSettings.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include "platform/ServiceAddress.h"

#include <algorithm>

namespace SpeechServiceSettings {
namespace {
QString setting(const char* key, const char* fallback)
{
    const QString value = UserDefaults::standard().stringForKey(QLatin1String(key)).trimmed();
    // A value of only spaces trims to empty, so it counts as unset and the fallback is returned.
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

int milliseconds(const char* key, double fallbackSeconds)
{
    const double seconds = UserDefaults::standard().doubleForKey(QLatin1String(key));
    // Any value not above zero, including 0, uses the fallback.
    const double chosen = seconds > 0 ? seconds : fallbackSeconds;
    // Capped at 24 hours, which is 86,400,000 ms, so the cast to int stays in range: 20 s gives
    // 20000, and 1e9 s gives 86400000.
    return static_cast<int>(std::min(chosen * 1000.0, 24.0 * 3600.0 * 1000.0));
}
}

QString host() { return setting("SpeechServiceHost", "speech.googleapis.com"); }

// Lowercased because SpeechSession::open compares it with the address's lowercased scheme.
QString tlsScheme() { return setting("SpeechServiceTLSScheme", "https").toLower(); }

QString plainScheme() { return QStringLiteral("http"); }

std::optional<QUrl> baseUrlOverride()
{
    const QString text = UserDefaults::standard().stringForKey(QStringLiteral("SpeechServiceBaseURL")).trimmed();
    if (text.isEmpty())
        return QUrl();
    // The key rides in a header: in clear only to this machine. A refused address is not replaced by the
    // public host, which the user did not choose.
    const QUrl url(text);
    if (ServiceAddress::isAcceptable(url))
        return url;
    qCWarning(lcPlatform) << "SpeechServiceBaseURL is not an https address (or http on this machine)";
    return std::nullopt;
}

int transferTimeoutMs() { return milliseconds("SpeechServiceTimeout", 20.0); }

int deadlineMs() { return milliseconds("SpeechServiceDeadline", 120.0); }
}
