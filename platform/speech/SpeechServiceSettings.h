#pragma once
#include <QString>
#include <QUrl>

// Where the speech service lives: settings in the user-defaults store, with the public defaults.
namespace SpeechServiceSettings {
// The service host (setting SpeechServiceHost).
QString host();
// The scheme word of a TLS session address (setting SpeechServiceTLSScheme), and that of a plain one.
QString tlsScheme();
QString plainScheme();
// Where recognition requests go when set (setting SpeechServiceBaseURL, https, or http to this machine only):
// tests point it at a loopback server. Empty: the session's own host and port.
QUrl baseUrlOverride();
}
