#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

// Synchronous key-value observation: observers of a key path hear the old and the new value inside the set,
// in registration order. An observer tied to a QObject is skipped once that object is gone.
// Values are QVariants: an absent text is an invalid QVariant, a present one a QString.
class KeyValueObservable {
public:
    using Callback = std::function<void(const QString& keyPath, const QVariant& oldValue, const QVariant& newValue)>;
    using Token = quint64;

    Token addObserver(const QString& keyPath, const QObject* owner, Callback callback);
    void removeObserver(Token token);
    // Removes every observation registered with this owner, on any key path.
    void removeObserversOwnedBy(const QObject* owner);
    int observerCount(const QString& keyPath) const;

protected:
    // Called by the setters after the value has changed.
    void notifyObservers(const QString& keyPath, const QVariant& oldValue, const QVariant& newValue);

private:
    struct Observation {
        Token token;
        QString keyPath;
        QPointer<const QObject> owner;
        bool hasOwner;
        Callback callback;
    };
    std::vector<Observation> m_observations;
    Token m_nextToken = 1;
};
