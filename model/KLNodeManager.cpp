#include "model/KLNodeManager.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeObserver.h"
#include "model/NodeContext.h"
#include "platform/Log.h"
#include "platform/ObjectStore.h"

#include <QFileInfo>
#include <memory>

namespace {
constinit KLNodeObserverSource observerSource = nullptr;

std::unique_ptr<KLNodeManager>& instance()
{
    static std::unique_ptr<KLNodeManager> manager;
    return manager;
}

bool savesWhenTranslated() { return EditionTraits::current().pairSaving == EditionTraits::PairSaving::WhenTranslated; }
bool savesWhenSourceChanges()
{
    return EditionTraits::current().pairSaving == EditionTraits::PairSaving::WhenSourceChanges;
}

bool isEmptyText(const std::optional<QString>& text) { return text && text->isEmpty(); }
bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

QString coreNameOf(const KLLanguage* language) { return language ? language->coreName() : QString(); }
}

KLNodeManager* KLNodeManager::sharedInstance()
{
    auto& manager = instance();
    if (!manager) {
        manager.reset(new KLNodeManager());
        // The first pair is chosen once the instance exists: its observers may reach back to it.
        KLNodeManager* m = manager.get();
        const QList<KLNode*> history = m->nodes();
        if (!history.isEmpty()) {
            m->m_node = history.first();
            m->startNodeObserving();
        } else {
            m->createNewNode();
        }
    }
    return manager.get();
}

void KLNodeManager::resetForTesting() { instance().reset(); }

KLNodeManager::KLNodeManager()
    : m_configurator(KLConfigurator::sharedInstance()),
      m_linguist(KLLinguist::sharedInstance())
{
    m_persistenceMethod = EditionTraits::current().insertsNewPairsIntoStore ? 1 : 4;
    openStack();
}

KLNodeManager::~KLNodeManager()
{
    if (m_node)
        deleteNodeObserving();
}

QString KLNodeManager::applicationDocumentsDirectory() { return QFileInfo(ObjectStore::defaultPath()).absolutePath(); }

void KLNodeManager::openStack()
{
    auto store = std::make_unique<ObjectStore>(ObjectStore::defaultPath());
    QString error;
    if (!store->open(&error)) {
        qCWarning(lcModel).noquote() << "Unresolved error" << error << "- the history store" << store->path()
                                     << "is not available";
        store.reset();
    }
    m_context = new NodeContext(std::move(store), this);
}

QList<KLNode*> KLNodeManager::nodes()
{
    QString error;
    const std::optional<QList<KLNode*>> fetched =
        m_context->fetchTranslated(EditionTraits::current().listsHistoryOldestFirst, &error);
    if (!fetched) {
        qCWarning(lcModel).noquote() << " Fetch Error =" << error;
        return {};
    }
    return *fetched;
}

void KLNodeManager::replaceNode(KLNode* node)
{
    KLNode* old = m_node;
    m_node = node;
    // A pair outside the context has no other owner; it goes once nothing on the stack still uses it.
    if (old && !old->managedObjectContext())
        old->deleteLater();
}

void KLNodeManager::createNewNode()
{
    saveCurrentNode();
    if (m_node)
        deleteNodeObserving();
    replaceNode(m_persistenceMethod == 1 ? m_context->insertNewNode() : new KLNode(nullptr, this));
    m_node->setText1(QString(""));
    m_node->setText2(QString(""));
    KLLanguage* l1 = m_linguist->l1();
    KLLanguage* l2 = m_linguist->l2();
    m_node->setCodeL1(l1 ? l1->code() : QString());
    m_node->setCodeL2(l2 ? l2->code() : QString());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_node->setCreationDate(now);
    m_node->setUpdateDate(now);
    m_node->setActiveComponent(1);
    m_shouldCreateNewNode = false;
    startNodeObserving();
}

void KLNodeManager::updateNodeWithText1(const std::optional<QString>& text1, const std::optional<QString>& text2)
{
    updateNodeWithText1(text1, text2, m_node->l1(), m_node->l2());
}

void KLNodeManager::updateNodeWithText1(const std::optional<QString>& text1, const std::optional<QString>& text2,
                                        KLLanguage* l1, KLLanguage* l2)
{
    const bool replacing = m_shouldCreateNewNode;
    if (replacing) {
        saveCurrentNode();
        deleteNodeObserving();
        m_persistenceMethod = 1;
        replaceNode(m_context->insertNewNode());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_node->setCreationDate(now);
        m_node->setUpdateDate(now);
        m_shouldCreateNewNode = false;
    }
    m_node->setText1(text1);
    m_node->setText2(text2);
    m_node->setCodeL1(l1 ? l1->code() : QString());
    m_node->setCodeL2(l2 ? l2->code() : QString());
    if (replacing)
        startNodeObserving();
}

bool KLNodeManager::node(const KLNode* a, const KLNode* b)
{
    if (!a || !b)
        return false;
    auto equal = [](const std::optional<QString>& x, const std::optional<QString>& y) { return x && y && *x == *y; };
    const QString a1 = coreNameOf(a->l1()), b1 = coreNameOf(b->l1()), a2 = coreNameOf(a->l2()),
                  b2 = coreNameOf(b->l2());
    return equal(a->text1(), b->text1()) && equal(a->text2(), b->text2()) && !a1.isNull() && a1 == b1 && !a2.isNull()
           && a2 == b2;
}

void KLNodeManager::saveCurrentNode()
{
    if (!m_node)
        return;
    bool skip = true;
    if (savesWhenTranslated())
        skip = isEmptyText(m_node->text1()) || isEmptyText(m_node->text2());
    else if (savesWhenSourceChanges())
        skip = isEmptyText(m_node->text1());
    if (m_persistenceMethod != 1) {
        for (const KLNode* listed : nodes()) {
            if (node(listed, m_node)) {
                if (!skip) {
                    m_node->setUpdateDate(QDateTime::currentDateTimeUtc());
                    saveNodes();
                    return;
                }
                break;
            }
        }
    }
    if (!skip)
        saveNodes();
}

void KLNodeManager::saveNodes()
{
    if (m_persistenceMethod != 1)
        return;
    QString error;
    if (!m_context->save(&error))
        qCWarning(lcModel).noquote() << "Save Error :" << error;
}

void KLNodeManager::startNodeObserving()
{
    if (!m_node)
        return;
    for (const char* key : {"text1", "text2", "isFavorite"})
        m_node->addObserver(QLatin1String(key), this, [this](const QString& k, const QVariant& o, const QVariant& n) {
            observeValueForKeyPath(k, o, n);
        });
    KLNodeObserver* observer = nodeObserver();
    if (!observer)
        return;
    m_registeredObserver = observer->observingObject();
    for (const char* key : {"text1", "text2", "codeL1", "codeL2"})
        m_node->addObserver(QLatin1String(key), observer->observingObject(),
                            [observer](const QString& k, const QVariant& o, const QVariant& n) {
                                observer->observeValueForKeyPath(k, o, n);
                            });
}

void KLNodeManager::deleteNodeObserving()
{
    if (!m_node)
        return;
    m_node->removeObserversOwnedBy(this);
    // Only the observer that registered is removed: asking for the shared translator here would make a new one
    // at exit, after its holder is gone.
    m_node->removeObserversOwnedBy(m_registeredObserver);
    m_registeredObserver = nullptr;
}

void KLNodeManager::observeValueForKeyPath(const QString& keyPath, const QVariant&, const QVariant&)
{
    if (savesWhenTranslated()) {
        if (keyPath == QLatin1String("text2") && hasText(m_node->text2())) {
            m_node->setUpdateDate(QDateTime::currentDateTimeUtc());
            saveCurrentNode();
        }
    } else if (savesWhenSourceChanges()) {
        if (keyPath == QLatin1String("text1"))
            saveCurrentNode();
    }
    if (EditionTraits::current().savesPairWhenMarkedFavorite && keyPath == QLatin1String("isFavorite")
        && hasText(m_node->text2()))
        saveCurrentNode();
}

QList<KLMessage> KLNodeManager::messages()
{
    QList<KLMessage> bubbles;
    const QList<KLNode*> history = nodes();
    bubbles.reserve(history.size() * 2);
    const KLLanguage* current = m_linguist->l1();
    for (const KLNode* pair : history) {
        const bool sourceIsLanguage1 = pair->l1() == current;
        bubbles.append(KLMessage(pair->text1(), sourceIsLanguage1 ? 1 : 0));
        bubbles.append(KLMessage(pair->text2(), sourceIsLanguage1 ? 0 : 1));
    }
    return bubbles;
}

void setNodeObserverSource(KLNodeObserverSource source) { observerSource = source; }

KLNodeObserver* nodeObserver() { return observerSource ? observerSource() : nullptr; }
