#include "model/NodeContext.h"

#include "model/KLNode.h"
#include "platform/ObjectStore.h"

#include <algorithm>

namespace {
bool hasTranslation(const KLNode* node) { return node->text2() && !node->text2()->isEmpty(); }
}

NodeContext::NodeContext(std::unique_ptr<ObjectStore> store, QObject* parent)
    : QObject(parent),
      m_store(std::move(store))
{}

NodeContext::~NodeContext() = default;

KLNode* NodeContext::insertNewNode()
{
    auto* node = new KLNode(this, this);
    m_inserted.push_back(node);
    emit changed();
    return node;
}

void NodeContext::nodeDidChange(KLNode* node)
{
    if (node->record().id != 0)
        m_changed.insert(node);
    emit changed();
}

KLNode* NodeContext::registeredNode(const NodeRecord& record)
{
    KLNode*& node = m_registered[record.id];
    if (!node) {
        node = new KLNode(this, this);
        node->m_record = record;
    }
    // A pair already in memory keeps its values: they may hold changes not yet saved.
    return node;
}

std::optional<QList<KLNode*>> NodeContext::fetchTranslated(bool ascending, QString* error)
{
    if (!m_store) {
        *error = QStringLiteral("there is no history store");
        return std::nullopt;
    }
    QList<KLNode*> nodes;
    bool complete = false;
    if (!m_registered.isEmpty()) {
        // Pairs already in memory need no more than their ids: read the rest only when a row is new.
        const std::optional<std::vector<qint64>> ids = m_store->fetchTranslatedIds(ascending, error);
        if (!ids)
            return std::nullopt;
        nodes.reserve(static_cast<qsizetype>(ids->size()));
        complete = true;
        for (qint64 id : *ids) {
            KLNode* node = m_registered.value(id, nullptr);
            if (!node) {
                complete = false;
                break;
            }
            nodes.append(node);
        }
    }
    if (!complete) {
        const std::optional<std::vector<NodeRecord>> records = m_store->fetchTranslated(ascending, error);
        if (!records)
            return std::nullopt;
        nodes.clear();
        nodes.reserve(static_cast<qsizetype>(records->size()));
        for (const NodeRecord& record : *records)
            nodes.append(registeredNode(record));
    }
    if (!hasChanges())
        return nodes;

    // Unsaved pairs and changes count as if they were saved: filter and order again in memory.
    QSet<KLNode*> seen(nodes.cbegin(), nodes.cend());
    for (KLNode* node : m_inserted)
        if (!seen.contains(node))
            nodes.append(node), seen.insert(node);
    for (KLNode* node : m_changed)
        if (!seen.contains(node))
            nodes.append(node), seen.insert(node);
    nodes.removeIf([](const KLNode* node) { return !hasTranslation(node); });
    std::stable_sort(nodes.begin(), nodes.end(), [ascending](const KLNode* a, const KLNode* b) {
        const qint64 ta =
            a->updateDate().isValid() ? a->updateDate().toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        const qint64 tb =
            b->updateDate().isValid() ? b->updateDate().toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        return ascending ? ta < tb : ta > tb;
    });
    return nodes;
}

bool NodeContext::save(QString* error)
{
    if (!hasChanges())
        return true;
    if (!m_store) {
        *error = QStringLiteral("there is no history store");
        return false;
    }
    std::vector<NodeRecord> inserted;
    std::vector<NodeRecord> updated;
    for (const KLNode* node : m_inserted)
        inserted.push_back(node->record());
    for (const KLNode* node : m_changed)
        updated.push_back(node->record());
    const std::optional<std::vector<qint64>> ids = m_store->save(inserted, updated, error);
    if (!ids)
        return false;
    for (size_t i = 0; i < m_inserted.size(); ++i) {
        m_inserted[i]->m_record.id = (*ids)[i];
        m_registered.insert((*ids)[i], m_inserted[i]);
    }
    m_inserted.clear();
    m_changed.clear();
    emit changed();
    return true;
}
