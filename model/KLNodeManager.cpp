/*
 * Holds the current translation pair and lists the history of translated pairs, saving pairs to
 * the history store according to the edition's saving rule. The store is opened once and wrapped
 * in a NodeContext, or left out when it fails to open, and every read of listed pairs and chat
 * bubbles goes through that context. The current pair is observed: sets of its texts or favourite
 * flag reach observeValueForKeyPath, which stamps and saves it, and an optional outside observer
 * hears its texts and codes. Observation is removed before a pair is replaced and restarted once
 * the new one is filled, so filling it causes no save.
 */
#include "model/KLNodeManager.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeObserver.h"
#include "model/NodeContext.h"
#include "platform/Log.h"
#include "platform/ObjectStore.h"
#include "platform/SharedInstance.h"
#include "platform/UserNotices.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace {
// Null until setNodeObserverSource is called; while it is null, nodeObserver returns null and no
// outside observer is registered.
constinit KLNodeObserverSource observerSource = nullptr;

bool savesWhenTranslated() { return EditionTraits::current().pairSaving == EditionTraits::PairSaving::WhenTranslated; }
bool savesWhenSourceChanges()
{
    return EditionTraits::current().pairSaving == EditionTraits::PairSaving::WhenSourceChanges;
}

// Editions whose pairs can reach the store: only their users lose anything when it cannot be used. Pairs reach it
// when inserted at once, or through the replacing update, which only source-saving editions ask for.
bool keepsHistory()
{
    return EditionTraits::current().insertsNewPairsIntoStore
           || EditionTraits::current().pairSaving == EditionTraits::PairSaving::WhenSourceChanges;
}

// Only a present empty text counts as empty, so an absent text is neither empty here nor text in
// hasText.
bool isEmptyText(const std::optional<QString>& text) { return text && text->isEmpty(); }
bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// A missing language gives a null string, and node() never treats a null core name as a match.
QString coreNameOf(const KLLanguage* language) { return language ? language->coreName() : QString(); }
}

KLNodeManager* KLNodeManager::sharedInstance()
{
    auto& manager = SharedInstance<KLNodeManager>::holder();
    if (!manager) {
        manager.reset(new KLNodeManager());
        // The first pair is chosen once the instance exists: its observers may reach back to it.
        KLNodeManager* m = manager.get();
        // An existing translated pair is reused as the current pair; only when there is none does
        // createNewNode start an empty pair.
        if (KLNode* first = m->firstNode()) {
            m->m_node = first;
            m->startNodeObserving();
        } else {
            m->createNewNode();
        }
    }
    return manager.get();
}

void KLNodeManager::resetForTesting() { SharedInstance<KLNodeManager>::reset(); }

KLNodeManager::KLNodeManager()
    : m_configurator(KLConfigurator::sharedInstance()),
      m_linguist(KLLinguist::sharedInstance())
{
    m_persistenceMethod = EditionTraits::current().insertsNewPairsIntoStore ? InsertedIntoStore : KeptInMemory;
    m_historyOldestFirst = EditionTraits::current().listsHistoryOldestFirst;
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
    // Whether or not opening succeeds, a context is always made, so m_context is never null after
    // construction; on failure it holds no store.
    if (!store->open(&error)) {
        qCWarning(lcModel).noquote() << "Unresolved error" << error << "- the history store" << store->path()
                                     << "is not available";
        if (keepsHistory()) {
            // The app carries on without a store; the file is left for a later run.
            switch (store->failure()) {
            case ObjectStore::Failure::Busy:
                UserNotices::shared().post(QStringLiteral("history-store"), QStringLiteral("HistoryStoreBusy"));
                break;
            case ObjectStore::Failure::Newer:
                UserNotices::shared().post(QStringLiteral("history-store"), QStringLiteral("HistoryStoreNewer"));
                break;
            case ObjectStore::Failure::None:
            case ObjectStore::Failure::Unavailable:
                UserNotices::shared().post(QStringLiteral("history-store"), QStringLiteral("HistoryStoreUnavailable"),
                                           error);
                break;
            }
        }
        store.reset();
    }
    m_context = new NodeContext(std::move(store), this);
}

void KLNodeManager::logFetchError(const QString& error) { qCWarning(lcModel).noquote() << " Fetch Error =" << error; }

KLNode* KLNodeManager::firstNode()
{
    QString error;
    const std::optional<KLNode*> first = m_context->firstTranslated(m_historyOldestFirst, &error);
    if (!first)
        logFetchError(error);
    return first.value_or(nullptr);
}

QList<KLNode*> KLNodeManager::nodes()
{
    QString error;
    const std::optional<QList<KLNode*>> fetched = m_context->fetchTranslated(m_historyOldestFirst, &error);
    if (!fetched) {
        logFetchError(error);
        return {};
    }
    return *fetched;
}

int KLNodeManager::nodeCount()
{
    QString error;
    const std::optional<qsizetype> count = m_context->translatedCount(m_historyOldestFirst, &error);
    if (!count)
        logFetchError(error);
    return static_cast<int>(count.value_or(0));
}

KLNode* KLNodeManager::nodeAt(int row)
{
    QString error;
    KLNode* node = m_context->translatedNodeAt(m_historyOldestFirst, row, &error);
    if (!node)
        logFetchError(error);
    return node;
}

void KLNodeManager::replaceNode(KLNode* node)
{
    KLNode* old = m_node;
    // Pairs inside the context stay owned by it and are not deleted here.
    m_node = node;
    // A pair outside the context has no other owner; it goes once nothing on the stack still uses it.
    if (old && !old->managedObjectContext())
        old->deleteLater();
}

void KLNodeManager::createNewNode()
{
    // The outgoing pair gets its last chance to be saved before observation moves off it; with no
    // current pair, both steps do nothing.
    saveCurrentNode();
    if (m_node)
        deleteNodeObserving();
    // Store-inserting editions put the pair into the context at once; other editions parent it to
    // the manager until it is replaced.
    replaceNode(m_persistenceMethod == InsertedIntoStore ? m_context->insertNewNode() : new KLNode(nullptr, this));
    // Texts start present and empty rather than absent, so skipsSaving refuses the pair until some
    // text is entered.
    m_node->setText1(QString(""));
    m_node->setText2(QString(""));
    KLLanguage* l1 = m_linguist->l1();
    KLLanguage* l2 = m_linguist->l2();
    // The codes follow the linguist's current pair, and a missing language leaves its code absent.
    m_node->setCodeL1(l1 ? l1->code() : QString());
    m_node->setCodeL2(l2 ? l2->code() : QString());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_node->setCreationDate(now);
    m_node->setUpdateDate(now);
    m_node->setActiveComponent(KLNode::Component1);
    m_shouldCreateNewNode = false;
    // Observation starts last, so none of the sets above stamps or saves the fresh pair.
    startNodeObserving();
}

void KLNodeManager::updateNodeWithText1(const std::optional<QString>& text1, const std::optional<QString>& text2)
{
    // The current pair keeps its own languages when none are given.
    updateNodeWithText1(text1, text2, m_node->l1(), m_node->l2());
}

void KLNodeManager::updateNodeWithText1(const std::optional<QString>& text1, const std::optional<QString>& text2,
                                        KLLanguage* l1, KLLanguage* l2)
{
    const bool replacing = m_shouldCreateNewNode;
    // When a new pair is due, the old one is saved and a new pair is inserted into the store.
    // Persistence then switches to InsertedIntoStore for the rest of the manager's life, whatever
    // was chosen at construction.
    if (replacing) {
        saveCurrentNode();
        deleteNodeObserving();
        m_persistenceMethod = InsertedIntoStore;
        replaceNode(m_context->insertNewNode());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_node->setCreationDate(now);
        m_node->setUpdateDate(now);
        m_shouldCreateNewNode = false;
    }
    // On the replacing path these sets happen before observation restarts, so they cause no save.
    // Otherwise the current pair is still observed, and each set can stamp and save it through
    // observeValueForKeyPath.
    m_node->setText1(text1);
    m_node->setText2(text2);
    m_node->setCodeL1(l1 ? l1->code() : QString());
    m_node->setCodeL2(l2 ? l2->code() : QString());
    if (replacing)
        startNodeObserving();
}

// Two pairs match when both texts are present and equal and both languages resolve to the same
// core names; the codes themselves are not compared. Example: two pairs with text1 "hello" and
// text2 "bonjour", whose codes give the same core names, match. They do not match if either pair's
// text2 is absent or one of its codes is unknown to the catalogue.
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

// WhenTranslated skips a pair whose text1 or text2 is present and empty, and WhenSourceChanges
// skips one whose text1 is present and empty. Any other saving rule skips every pair, and an
// absent text never causes a skip.
bool KLNodeManager::skipsSaving(const KLNode* pair)
{
    if (savesWhenTranslated())
        return isEmptyText(pair->text1()) || isEmptyText(pair->text2());
    if (savesWhenSourceChanges())
        return isEmptyText(pair->text1());
    return true;
}

void KLNodeManager::storeTranslation(KLNode* pair, const std::optional<QString>& text2, const KLLanguage* l1,
                                     const KLLanguage* l2)
{
    if (!pair)
        return;
    // The codes are written before text2, so the observers of text2 see the languages it was
    // translated between.
    pair->setCodeL1(l1 ? l1->code() : QString());
    pair->setCodeL2(l2 ? l2->code() : QString());
    pair->setText2(text2);
    // The current pair's own observation stamps it; another pair is stamped here as it would have been.
    if (pair != m_node && savesWhenTranslated() && hasText(text2))
        pair->setUpdateDate(QDateTime::currentDateTimeUtc());
    if (!skipsSaving(pair))
        saveNodes();
}

void KLNodeManager::saveCurrentNode()
{
    if (!m_node)
        return;
    const bool skip = skipsSaving(m_node);
    if (m_persistenceMethod != InsertedIntoStore && !skip && hasListedDuplicate()) {
        m_node->setUpdateDate(QDateTime::currentDateTimeUtc());
        saveNodes();
        return;
    }
    if (!skip)
        saveNodes();
}

bool KLNodeManager::hasListedDuplicate()
{
    // Only pairs with both texts equal can be equal: those are looked up, not the whole history.
    if (!m_node->text1() || !m_node->text2())
        return false;
    QString error;
    const std::optional<QList<KLNode*>> candidates =
        m_context->fetchTranslatedWithTexts(*m_node->text1(), *m_node->text2(), &error);
    // A failed lookup counts as having no duplicate.
    if (!candidates) {
        logFetchError(error);
        return false;
    }
    return std::any_of(candidates->cbegin(), candidates->cend(),
                       [this](const KLNode* listed) { return node(listed, m_node); });
}

void KLNodeManager::saveNodes()
{
    // Pairs kept in memory are never written; only InsertedIntoStore reaches the context's save.
    if (m_persistenceMethod != InsertedIntoStore)
        return;
    QString error;
    if (!m_context->save(&error)) {
        qCWarning(lcModel).noquote() << "Save Error :" << error;
        // Without a store the user was told so when it failed to open.
        if (m_context->store())
            UserNotices::shared().post(QStringLiteral("history-save"), QStringLiteral("HistorySaveFailed"), error);
    }
}

void KLNodeManager::startNodeObserving()
{
    if (!m_node)
        return;
    // The manager owns its own observers, so deleteNodeObserving can remove them by owner.
    for (const char* key : {"text1", "text2", "isFavorite"})
        m_node->addObserver(QLatin1String(key), this, [this](const QString& k, const QVariant& o, const QVariant& n) {
            observeValueForKeyPath(k, o, n);
        });
    // The outside observer is asked for again at each start and may be absent. Its owning object
    // is kept so that exactly this observer is removed later.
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
    // Each edition applies one saving rule. Under WhenTranslated, a text2 that becomes non-empty
    // stamps the update date; updateDate is not observed, so that set does not re-enter this
    // method.
    if (savesWhenTranslated()) {
        if (keyPath == QLatin1String("text2") && hasText(m_node->text2())) {
            m_node->setUpdateDate(QDateTime::currentDateTimeUtc());
            saveCurrentNode();
        }
    } else if (savesWhenSourceChanges()) {
        // Under WhenSourceChanges every set of text1 saves, and saveCurrentNode itself skips an
        // empty text1.
        if (keyPath == QLatin1String("text1"))
            saveCurrentNode();
    }
    // Marking a favourite saves only a pair that already has a translation.
    if (EditionTraits::current().savesPairWhenMarkedFavorite && keyPath == QLatin1String("isFavorite")
        && hasText(m_node->text2()))
        saveCurrentNode();
}

// Each translated pair gives two bubbles: its source, then its translation.
int KLNodeManager::messageCount() { return 2 * nodeCount(); }

KLMessage KLNodeManager::bubble(const ListedPair& pair, bool source, bool sourceIsLanguage1)
{
    using Author = KLMessage::AuthorType;
    // The source bubble is type 1 when the pair's language 1 is the linguist's current language 1,
    // and type 0 otherwise; the translation takes the other type. Example: with matching
    // languages, text1 lies against the left edge and text2 against the right.
    if (source)
        return KLMessage(pair.text1, sourceIsLanguage1 ? Author::CurrentLanguage1 : Author::OtherLanguage);
    return KLMessage(pair.text2, sourceIsLanguage1 ? Author::OtherLanguage : Author::CurrentLanguage1);
}

std::optional<KLMessage> KLNodeManager::messageAt(int row)
{
    QString error;
    // Row r shows pair r / 2, with its source on even rows and its translation on odd ones, so row
    // 5 is pair 2's translation.
    const ListedPair* pair = m_context->translatedPairRef(m_historyOldestFirst, row / 2, &error);
    if (!pair) {
        logFetchError(error);
        return std::nullopt;
    }
    // Rows are asked for in runs whose pairs mostly share their language: the last code's language is kept.
    const QString& code = pair->codeL1 ? *pair->codeL1 : QString();
    // The null check is needed because QString equality treats a null and an empty string as
    // equal; with it, an absent code and an empty one are cached apart.
    if (!m_lastCodeLanguage || m_lastCodeLanguage->first != code || m_lastCodeLanguage->first.isNull() != code.isNull())
        m_lastCodeLanguage.emplace(code, m_linguist->languageForCode(code));
    // Languages are compared by pointer with the linguist's current language 1.
    return bubble(*pair, row % 2 == 0, m_lastCodeLanguage->second == m_linguist->l1());
}

QList<KLMessage> KLNodeManager::messages()
{
    QList<KLMessage> bubbles;
    // Neighbouring pairs mostly share their languages: the last code's answer is kept.
    std::optional<QString> lastCode;
    bool lastIsLanguage1 = false;
    bool first = true;
    QString error;
    const bool read = m_context->forEachTranslated(
        m_historyOldestFirst,
        [&](const ListedPair& pair) {
            // std::optional comparison keeps an absent code apart from an empty one.
            if (first || pair.codeL1 != lastCode) {
                first = false;
                lastCode = pair.codeL1;
                lastIsLanguage1 = m_linguist->languageForCode(pair.codeL1.value_or(QString())) == m_linguist->l1();
            }
            bubbles.append(bubble(pair, true, lastIsLanguage1));
            bubbles.append(bubble(pair, false, lastIsLanguage1));
        },
        &error);
    // A failed read throws away the bubbles gathered so far and returns none.
    if (!read) {
        logFetchError(error);
        return {};
    }
    return bubbles;
}

void setNodeObserverSource(KLNodeObserverSource source) { observerSource = source; }

KLNodeObserver* nodeObserver() { return observerSource ? observerSource() : nullptr; }
