#pragma once
#include <QString>
#include <QUrl>
#include <optional>

// Hands texts and links to the desktop's programs through their URL handlers (mail, messages, messengers, the
// browser). Hosts of web share addresses are settings with the public default.
namespace Sharing {
enum class HandOff {
    Opened,    // a program took the link; whether the user then sends anything is not known here
    NoHandler, // no program on this desktop takes links of that scheme
};

// Whether the desktop names a program for the link's scheme; absent when it cannot be asked (no xdg-mime).
std::optional<bool> desktopHandlesScheme(const QString& scheme);
bool canOpenUrl(const QUrl& url);
// Opens the link when a program takes its scheme.
HandOff openUrl(const QUrl& url);

// UTF-8 percent escaping of everything but ASCII letters, digits and "-._~", with upper-case hex digits.
QString percentEscaped(const QString& text);

QUrl mailUrl(const QString& recipient, const QString& subject, const QString& body);
QUrl messageUrl(const QString& body);
QUrl whatsAppUrl(const QString& text);
// The web share address of "Facebook" or "Twitter"; an empty URL for any other service.
QUrl socialShareUrl(const QString& service, const QString& text);

// Store addresses built from the app's store id; an empty URL when there is no id, so no link is offered.
QUrl storeAppPageUrl(const QString& appId);
QUrl storeGiftUrl(const QString& appId);
}
