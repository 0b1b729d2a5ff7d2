#include "services/KLTranslator.h"

#include "config/KLConfigurator.h"
#include "model/KLLanguage.h"
#include "model/KLNode.h"
#include "platform/Log.h"
#include "platform/SharedInstance.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace {
// The translator is the current pair's observer wherever it is linked in: the node manager registers the
// shared instance (creating it) on each current pair.
const bool observesThePair =
    (setNodeObserverSource([]() -> KLNodeObserver* { return KLTranslator::sharedInstance(); }), true);

// The key coding: each pattern stands for its replacement. The patterns are made of characters that service
// keys never hold, so a plain key passes through and every step is undone by the matching replacement alone.
constexpr const char16_t* kKeyPatterns[] = {u"*!", u"^$", u"#@", u"(%", u")+", u"=:", u";,"};
constexpr const char16_t* kKeyReplacements[] = {u"AIza", u"Sy", u"-", u"_", u"Q", u"k", u"0"};
static_assert(std::size(kKeyPatterns) == 7 && std::size(kKeyReplacements) == 7);

// Changed: the new value is absent, or it is not the same text as the old one (an absent old value differs).
bool changed(const QVariant& oldValue, const QVariant& newValue)
{
    if (!newValue.isValid() || !oldValue.isValid())
        return true;
    return oldValue.toString() != newValue.toString();
}

std::optional<QString> simpleName(const KLLanguage* language)
{
    return language ? std::optional<QString>(language->simpleName()) : std::nullopt;
}
}

KLTranslator* KLTranslator::sharedInstance()
{
    return SharedInstance<KLTranslator>::get([] { return new KLTranslator(); });
}

void KLTranslator::resetForTesting() { SharedInstance<KLTranslator>::reset(); }

KLTranslator::KLTranslator() : m_configurator(KLConfigurator::sharedInstance())
{
    m_key = m_configurator->valueForKey(QStringLiteral("GoogleTranslateAPIKey"));
    qCDebug(lcServices) << "translator made"; // one per process: the start-up and shut-down check counts them
}

QString KLTranslator::decodedAPIKey(const QString& codedKey)
{
    QString key = codedKey;
    for (std::size_t i = 0; i < std::size(kKeyPatterns); ++i)
        key.replace(QString::fromUtf16(kKeyPatterns[i]), QString::fromUtf16(kKeyReplacements[i]));
    return key;
}

void KLTranslator::translate(const std::optional<QString>& text, const KLLanguage* language1,
                             const KLLanguage* language2, KLNode* pair)
{
    // The request object deletes itself once it has reported; nothing here holds on to it.
    auto* request = new GoogleTranslateAPI();
    request->setAPI_key(decodedAPIKey(m_key));
    m_lastRequest = Request{text, language1, language2, pair};
    // Noted before sending: a request between equal languages reports before translate() returns.
    m_requestsOut.append({request, *m_lastRequest});
    if (!request->translate(text, simpleName(language1), simpleName(language2), this))
        m_requestsOut.removeLast();
}

QList<KLTranslator::Request> KLTranslator::requestsOut() const
{
    QList<Request> requests;
    for (const auto& [object, request] : m_requestsOut)
        requests << request;
    return requests;
}

void KLTranslator::report(const GoogleTranslateAPI* request, const std::function<void(KLTranslatorDelegate*)>& tell)
{
    std::optional<Request> answered;
    const auto out = std::find_if(m_requestsOut.begin(), m_requestsOut.end(),
                                  [request](const auto& entry) { return entry.first == request; });
    if (out != m_requestsOut.end()) {
        answered = out->second;
        m_requestsOut.erase(out);
    }
    KLTranslatorDelegate* target = delegate();
    if (!target)
        return;
    // Kept aside while the delegate hears it: a delegate that asks for another translation meanwhile loses nothing.
    std::swap(m_answered, answered);
    tell(target);
    std::swap(m_answered, answered);
}

void KLTranslator::translateDidFinished(GoogleTranslateAPI* request, const std::optional<QString>& text)
{
    report(request, [this, &text](KLTranslatorDelegate* target) { target->translator(this, text); });
}

void KLTranslator::translate(GoogleTranslateAPI* request, const GoogleTranslateAPIError& error)
{
    report(request, [this, &error](KLTranslatorDelegate* target) { target->translator(this, error); });
}

void KLTranslator::translateProgress(GoogleTranslateAPI*, const QString&) {}

void KLTranslator::observeValueForKeyPath(const QString& keyPath, const QVariant& oldValue, const QVariant& newValue)
{
    if (!changed(oldValue, newValue))
        return;
    if (keyPath == QLatin1String("text1")) {
        // The first text typed into a fresh pair does not count; the screen raises the flag for a new pair itself.
        if (!(oldValue.isValid() && oldValue.toString().isEmpty()))
            m_canPerformTranslation = true;
    } else if (keyPath == QLatin1String("text2") || keyPath == QLatin1String("codeL1")
               || keyPath == QLatin1String("codeL2")) {
        m_canPerformTranslation = true;
    }
}
