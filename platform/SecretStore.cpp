/*
 * Keeps secrets in the system's keychain through QtKeychain jobs under one service name. Each read
 * or write starts a job that deletes itself and passes a Status to its callback, unless the
 * context object is gone by then; an empty secret deletes the entry. moveOutOfSettingsFile moves
 * the named keys from the settings file into the store.
 */
#include "platform/SecretStore.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {
QString& serviceName()
{
    // A function-local static, so setServiceForTesting can replace it for every later job.
    static QString name = QStringLiteral("Dragoman");
    return name;
}

SecretStore::Status statusOf(const QKeychain::Job* job)
{
    switch (job->error()) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    default:
        // No backend, a refused or failed bus call: the secret cannot be kept here.
        qCInfo(lcPlatform) << "secret store unavailable:" << job->errorString();
        return SecretStore::Status::Unavailable;
    }
}

template <class Job>
Job* makeJob(const QString& key)
{
    auto* job = new Job(serviceName());
    job->setAutoDelete(true);
    // Never fall back to a file in the clear.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}
}

namespace SecretStore {
QString service() { return serviceName(); }
void setServiceForTesting(const QString& service) { serviceName() = service; }

void read(const QString& key, QObject* context, std::function<void(Status, const QString&)> done)
{
    auto* job = makeJob<QKeychain::ReadPasswordJob>(key);
    QPointer<QObject> guard(context);
    QObject::connect(job, &QKeychain::Job::finished, context, [guard, done = std::move(done)](QKeychain::Job* j) {
        if (!guard)
            return;
        const Status status = statusOf(j);
        done(status, status == Status::Ok ? static_cast<QKeychain::ReadPasswordJob*>(j)->textData() : QString());
    });
    job->start();
}

void write(const QString& key, const QString& secret, QObject* context, std::function<void(Status)> done)
{
    QPointer<QObject> guard(context);
    auto finish = [guard, done = std::move(done)](QKeychain::Job* j) {
        if (!guard)
            return;
        const Status status = statusOf(j);
        // Removing a secret that was never kept is no failure.
        done(status == Status::NotFound ? Status::Ok : status);
    };
    if (secret.isEmpty()) {
        auto* job = makeJob<QKeychain::DeletePasswordJob>(key);
        QObject::connect(job, &QKeychain::Job::finished, context, finish);
        job->start();
        return;
    }
    auto* job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished, context, finish);
    job->start();
}

void moveOutOfSettingsFile(const QStringList& keys, QObject* context, std::function<void()> done)
{
    QStringList found;
    for (const QString& key : keys)
        if (UserDefaults::standard().hasKey(key))
            found.append(key);
    if (found.isEmpty()) {
        if (done)
            done();
        return;
    }
    // Counts the keys not yet settled, shared by every callback; done runs once, when it reaches
    // zero. With three keys, one of them empty, the empty one settles at once and two remain.
    auto unsettled = std::make_shared<qsizetype>(found.size());
    for (const QString& key : found) {
        auto settle = [key, unsettled, done] {
            UserDefaults& defaults = UserDefaults::standard();
            defaults.removeObjectForKey(key);
            defaults.synchronize();
            if (--*unsettled == 0 && done)
                done();
        };
        // A value that gives no text is removed from the file without being written.
        const QString secret = UserDefaults::standard().objectForKey(key).toString();
        if (secret.isEmpty()) {
            settle();
            continue;
        }
        // The key is removed from the settings file even when the write fails, so the file never
        // keeps the password.
        write(key, secret, context, [key, settle](Status status) {
            if (status != Status::Ok)
                qCWarning(lcPlatform) << "the password under" << key
                                      << "could not be moved to the secret store; removed from the settings file";
            settle();
        });
    }
}
}
