#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

// Outlets and tags of a scene. An outlet is the child with that objectName; a missing one is a null pointer,
// and every operation on it is skipped by its caller. A tag is the integer dynamic property "tag" (0 when unset).
namespace Outlets {

template <class T>
QPointer<T> find(const QObject* root, const char* name)
{
    if (!root)
        return {};
    if (root->objectName() == QLatin1String(name))
        if (auto* self = qobject_cast<T*>(const_cast<QObject*>(root)))
            return self;
    return root->findChild<T*>(QLatin1String(name));
}

inline int tag(const QObject* object) { return object ? object->property("tag").toInt() : 0; }
inline void setTag(QObject* object, int value)
{
    if (object)
        object->setProperty("tag", value);
}

}
