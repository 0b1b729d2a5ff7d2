#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Secrets (passwords) in the desktop's secret store, never in the settings file. Answers come later, on the
// main thread, to a context object; a destroyed context gets none.
namespace SecretStore {
enum class Status { Ok, NotFound, Unavailable };

// The secret of `key`; Unavailable when no secret store runs.
void read(const QString& key, QObject* context, std::function<void(Status, const QString& secret)> done);
// Keeps `secret` under `key`; an empty secret removes it.
void write(const QString& key, const QString& secret, QObject* context, std::function<void(Status)> done);
// Passwords that an older version kept in the settings file under these keys: each is moved here when a secret
// store runs, and removed from the file in every case once its write has settled (a failed write is logged). A
// password left behind by a quit before that is moved at the next start. `done` follows once every key settled.
void moveOutOfSettingsFile(const QStringList& keys, QObject* context, std::function<void()> done = {});
// The service name the secrets are filed under (the app's); tests set their own.
QString service();
void setServiceForTesting(const QString& service);
}
