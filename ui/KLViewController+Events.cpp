// Usage events: what the user does, reported to the analytics client by the editions that report them.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "model/KLLanguage.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "platform/outside/Analytics.h"

void KLViewController::sendUsageEvent(const QString& category, const QString& action, const QString& label)
{
    // A new hit each time; without a tracker nothing is sent.
    if (AnalyticsTracker* tracker = Analytics::defaultTracker())
        tracker->sendEvent(category, action, label);
}

// Buckets a text by its UTF-16 length. Up to 20 units is Short, 21 to 139 is Medium, and 140 or
// more is Large; for example, 140 gives Large and 20 gives Short.
QString KLViewController::textSizeLabel(const QString& text)
{
    const qsizetype units = text.size(); // UTF-16 code units
    if (units <= 20)
        return QStringLiteral("Short");
    if (units < 140)
        return QStringLiteral("Medium");
    return QStringLiteral("Large");
}

// Labels the current node's first text by size. With no manager, no node or no first text, the
// empty string is labelled, which gives Short.
void KLViewController::sendTextSizeEvent()
{
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    const QString label = textSizeLabel(node ? node->text1().value_or(QString()) : QString());
    if (EditionTraits::current().reportsUsageEvents)
        sendUsageEvent(QStringLiteral("Text"), QStringLiteral("TextSize"), label);
}

// Reports the language names for L1, L2 or both, the last as "name1 - name2". A missing language
// gives an empty name, and any other action sends nothing. It uses the screen's linguist, or else
// the shared one.
void KLViewController::sendLanguagesEventForAction(const QString& action)
{
    KLLinguist* linguist = m_linguist ? m_linguist.data() : KLLinguist::sharedInstance();
    const auto name = [](const KLLanguage* language) { return language ? language->coreName() : QString(); };
    if (action == QLatin1String("L1"))
        sendUsageEvent(QStringLiteral("Languages"), action, name(linguist->l1()));
    else if (action == QLatin1String("L2"))
        sendUsageEvent(QStringLiteral("Languages"), action, name(linguist->l2()));
    else if (action == QLatin1String("L1-L2"))
        sendUsageEvent(QStringLiteral("Languages"), action,
                       QStringLiteral("%1 - %2").arg(name(linguist->l1()), name(linguist->l2())));
}
