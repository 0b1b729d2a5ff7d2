#pragma once
#include <QString>
#include <QUrl>
#include <optional>

// Where the speech service lives: settings in the user-defaults store, with the public defaults.
namespace SpeechServiceSettings {
// The service host (setting SpeechServiceHost).
QString host();
// The scheme word of a TLS session address (setting SpeechServiceTLSScheme), and that of a plain one.
QString tlsScheme();
QString plainScheme();
// Where recognition requests go when set (setting SpeechServiceBaseURL, https, or http to this machine only):
// tests point it at a loopback server. Empty: the session's own host and port. Nullopt: the setting names an
// address that is refused, and nothing may be sent.
std::optional<QUrl> baseUrlOverride();
// Milliseconds without any transfer before a request fails (setting SpeechServiceTimeout, seconds; default 20).
int transferTimeoutMs();
// Milliseconds for a whole request, however it trickles (setting SpeechServiceDeadline, seconds; default 120).
int deadlineMs();
}
