#pragma once
#include <QString>
#include <QUrlQuery>

// Sends one fire-and-forget report to a host named by a setting. With no host configured it only logs,
// so nothing leaves the machine unless the user points it somewhere.
namespace OutsideHit {
// Returns true when a request was sent.
bool send(const QString& hostSettingKey, const QString& path, const QUrlQuery& fields);
}
