/*
 * Keeps a list of observations. Each has a token, a key path, an optional owner watched through a
 * QPointer, and a callback. Notification calls the callbacks for one key path in the order they
 * were added, and skips any whose owner has been destroyed. Observations go away only through
 * removal by token or by owner.
 */
#include "platform/KeyValueObservable.h"

#include <algorithm>

KeyValueObservable::Token KeyValueObservable::addObserver(const QString& keyPath, const QObject* owner,
                                                          Callback callback)
{
    // Tokens start at 1 and grow by one per observation, so the token alone identifies an
    // observation for removal.
    const Token token = m_nextToken++;
    m_observations.push_back({token, keyPath, owner, owner != nullptr, std::move(callback)});
    return token;
}

void KeyValueObservable::removeObserver(Token token)
{
    std::erase_if(m_observations, [token](const Observation& o) { return o.token == token; });
}

void KeyValueObservable::removeObserversOwnedBy(const QObject* owner)
{
    std::erase_if(m_observations, [owner](const Observation& o) { return o.hasOwner && o.owner == owner; });
}

int KeyValueObservable::observerCount(const QString& keyPath) const
{
    return static_cast<int>(std::count_if(m_observations.begin(), m_observations.end(), [&](const Observation& o) {
        // An owned observation whose owner is destroyed no longer counts here, although it stays
        // in the list until it is removed.
        return o.keyPath == keyPath && (!o.hasOwner || o.owner);
    }));
}

void KeyValueObservable::notifyObservers(const QString& keyPath, const QVariant& oldValue, const QVariant& newValue)
{
    // Observers may add or remove observations while they run: walk a snapshot of the tokens.
    std::vector<Token> tokens;
    for (const Observation& o : m_observations)
        if (o.keyPath == keyPath)
            tokens.push_back(o.token);
    for (Token token : tokens) {
        const auto it = std::find_if(m_observations.begin(), m_observations.end(),
                                     [token](const Observation& o) { return o.token == token; });
        // The lookup is by token, so an observation that an earlier callback removed is simply
        // skipped.
        if (it == m_observations.end() || (it->hasOwner && !it->owner))
            continue;
        const Callback callback = it->callback; // the observation may go away during the call
        callback(keyPath, oldValue, newValue);
    }
}
