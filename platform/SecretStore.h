#pragma once
#include <QObject>
#include <QString>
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
// The service name the secrets are filed under (the app's); tests set their own.
QString service();
void setServiceForTesting(const QString& service);
}
