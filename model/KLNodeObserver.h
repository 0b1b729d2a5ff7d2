#pragma once
#include <QString>
#include <QVariant>

class QObject;

// Hears the changes of the current pair's texts and languages, as the node manager registers it on every
// current pair. The translator implements it, and names itself as the source below: the model knows no
// service by name.
class KLNodeObserver {
public:
    virtual ~KLNodeObserver() = default;
    // The key paths "text1", "text2", "codeL1" and "codeL2", with the values as the pair's observation gives
    // them: an absent text is an invalid QVariant.
    virtual void observeValueForKeyPath(const QString& keyPath, const QVariant& oldValue, const QVariant& newValue) = 0;
    // The object whose life bounds the observation.
    virtual QObject* observingObject() = 0;
};

// The observer of the current pair, taken each time the node manager (un)registers it; it may create it.
using KLNodeObserverSource = KLNodeObserver* (*)();
void setNodeObserverSource(KLNodeObserverSource source);
KLNodeObserver* nodeObserver(); // null while no source is set
