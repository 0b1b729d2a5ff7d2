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

// The app's page in the store, for every caller (the rate control, the rating prompt): https, the host of the
// setting "StoreHost" and the path of "StoreAppPagePath", whose "{id}" takes the app's store id; unset, they are
// the public store's host and the path it serves app pages under. Empty when there is no id or the settings do
// not make a link, so no control offers it.
QUrl storeAppPageUrl(const QString& appId);
// The store's gift page for the app: only where the setting "StoreGiftHost" names a host that serves it.
QUrl storeGiftUrl(const QString& appId);
}
