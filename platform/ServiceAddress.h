#pragma once
#include <QString>
#include <QUrl>

// The rules every request that leaves the app follows: where it may go and how its address is made.
namespace ServiceAddress {
// localhost or a loopback address.
bool isLoopbackHost(const QString& host);
// https to any host; plain http only to this machine, so nothing travels in clear over a network. No user part.
bool isAcceptable(const QUrl& url);
// The base address with `path` after its own path, joined by exactly one slash.
QUrl joined(const QUrl& base, const QString& path);
// Why an address was refused, fit to show the user: names the setting, never its value's secrets.
QString refusal(const QString& settingKey);
}
