#include "services/KLTranslator.h"

#include <memory>

namespace {
std::unique_ptr<KLTranslator>& instance()
{
    static std::unique_ptr<KLTranslator> translator;
    return translator;
}

// Changed: the new value is absent, or it is not the same text as the old one (an absent old value differs).
bool changed(const QVariant& oldValue, const QVariant& newValue)
{
    if (!newValue.isValid() || !oldValue.isValid())
        return true;
    return oldValue.toString() != newValue.toString();
}
}

KLTranslator* KLTranslator::sharedInstance()
{
    if (!instance())
        instance().reset(new KLTranslator());
    return instance().get();
}

void KLTranslator::resetForTesting() { instance().reset(); }

KLTranslator::KLTranslator() = default;

void KLTranslator::observeValueForKeyPath(const QString& keyPath, const QVariant& oldValue, const QVariant& newValue)
{
    if (!changed(oldValue, newValue))
        return;
    if (keyPath == QLatin1String("text1")) {
        // The first text typed into a fresh pair does not count; the screen raises the flag for a new pair itself.
        if (!(oldValue.isValid() && oldValue.toString().isEmpty()))
            m_canPerformTranslation = true;
    } else if (keyPath == QLatin1String("text2") || keyPath == QLatin1String("codeL1") || keyPath == QLatin1String("codeL2")) {
        m_canPerformTranslation = true;
    }
}
