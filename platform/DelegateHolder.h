#pragma once
#include <QObject>
#include <QPointer>

// A non-owning delegate pointer that cannot dangle: a delegate that is a QObject reads as null once it has
// been destroyed; a delegate that is not a QObject must outlive its use.
template <typename Delegate>
class DelegateHolder {
public:
    Delegate* get() const { return (m_isObject && !m_object) ? nullptr : m_delegate; }
    void set(Delegate* delegate)
    {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject*>(delegate);
        m_isObject = m_object != nullptr;
    }

private:
    Delegate* m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};
