#include "model/NodeContext.h"

#include "model/KLNode.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {
// Rows read at once around a row asked for.
constexpr qsizetype kRowsPerRead = 1024;

bool hasTranslation(const KLNode* node) { return node->text2() && !node->text2()->isEmpty(); }

qint64 updateMs(const QDateTime& date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

bool isOrderKey(const QString& key) { return key == QLatin1String("text2") || key == QLatin1String("updateDate"); }

bool noStore(QString* error)
{
    *error = QStringLiteral("there is no history store");
    return false;
}
}

NodeContext::NodeContext(std::unique_ptr<ObjectStore> store, QObject* parent)
    : QObject(parent),
      m_store(std::move(store))
{}

NodeContext::~NodeContext() = default;

KLNode* NodeContext::insertNewNode()
{
    auto* node = new KLNode(this, this);
    node->m_seq = m_nextSeq++;
    m_inserted.push_back(node);
    emit changed();
    return node;
}

NodeContext::Entry NodeContext::entryFor(KLNode* node) const
{
    return {updateMs(node->updateDate()), node->record().id, node->m_seq, node};
}

// By update date; equal dates by row id, saved pairs before unsaved ones, unsaved ones as inserted. The
// store's ORDER BY gives saved rows the same order, so its rows and the pairs in memory merge.
bool NodeContext::before(const Entry& a, const Entry& b) const
{
    if (a.updateMs != b.updateMs)
        return m_listingAscending ? a.updateMs < b.updateMs : a.updateMs > b.updateMs;
    const bool aSaved = a.id != 0;
    const bool bSaved = b.id != 0;
    if (aSaved != bSaved)
        return aSaved;
    if (aSaved)
        return m_listingAscending ? a.id < b.id : a.id > b.id;
    return a.seq < b.seq;
}

std::vector<NodeContext::Entry>::iterator NodeContext::listingPosition(const Entry& entry)
{
    return std::lower_bound(m_listing->begin(), m_listing->end(), entry,
                            [this](const Entry& a, const Entry& b) { return before(a, b); });
}

void NodeContext::addToListing(KLNode* node)
{
    if (!m_listing || !hasTranslation(node))
        return;
    const Entry entry = entryFor(node);
    auto at = listingPosition(entry);
    m_listing->insert(at, entry);
}

void NodeContext::removeFromListing(KLNode* node)
{
    if (!m_listing || !hasTranslation(node))
        return;
    const Entry entry = entryFor(node);
    auto at = listingPosition(entry);
    if (at != m_listing->end() && at->id == entry.id && (entry.id != 0 || at->node == node))
        m_listing->erase(at);
}

std::optional<qsizetype> NodeContext::listedRow(KLNode* node)
{
    if (!m_listing || !hasTranslation(node))
        return std::nullopt;
    const Entry entry = entryFor(node);
    auto at = listingPosition(entry);
    if (at == m_listing->end() || at->id != entry.id || (entry.id == 0 && at->node != node))
        return std::nullopt;
    return static_cast<qsizetype>(at - m_listing->begin());
}

void NodeContext::reportMove(std::optional<qsizetype> before, std::optional<qsizetype> after)
{
    if (before && after && *before == *after) {
        emit listedChanged(*after);
        return;
    }
    if (before)
        emit listedRemoved(*before);
    if (after)
        emit listedInserted(*after);
}

void NodeContext::nodeWillChange(KLNode* node, const QString& key)
{
    m_rowBeforeChange = listedRow(node);
    if (isOrderKey(key))
        removeFromListing(node);
}

void NodeContext::nodeDidChange(KLNode* node, const QString& key, bool valueChanged)
{
    if (isOrderKey(key))
        addToListing(node);
    const std::optional<qsizetype> before = std::exchange(m_rowBeforeChange, std::nullopt);
    if (!valueChanged)
        return;
    if (node->record().id != 0)
        m_changed.insert(node);
    reportMove(before, listedRow(node));
    emit changed();
}

KLNode* NodeContext::registeredNode(const NodeRecord& record)
{
    KLNode*& node = m_registered[record.id];
    if (node)
        return node; // a pair already in memory keeps its values: they may hold changes not yet saved
    node = new KLNode(this, this);
    node->m_record = record;
    if (m_listing && hasTranslation(node)) {
        const Entry entry = entryFor(node);
        auto at = listingPosition(entry);
        if (at != m_listing->end() && at->id == record.id)
            at->node = node;
    }
    return node;
}

bool NodeContext::loadListing(bool ascending, QString* error)
{
    if (m_listing && m_listingAscending == ascending)
        return true;
    if (!m_store)
        return noStore(error);
    const std::optional<std::vector<ObjectStore::OrderKey>> keys = m_store->fetchTranslatedOrder(ascending, error);
    if (!keys)
        return storeFailed();
    m_listingAscending = ascending;
    const auto order = [this](const Entry& a, const Entry& b) { return before(a, b); };

    // Pairs with unsaved changes take their place from their values in memory, not from the file.
    std::vector<Entry> inMemory;
    for (KLNode* node : m_inserted)
        if (hasTranslation(node))
            inMemory.push_back(entryFor(node));
    for (KLNode* node : m_changed)
        if (hasTranslation(node))
            inMemory.push_back(entryFor(node));
    std::sort(inMemory.begin(), inMemory.end(), order);

    // The store's rows, less those changed in memory, merged with the pairs in memory; the few pairs held as objects
    // are found in it afterwards, rather than each row looked up among them.
    QSet<qint64> changedIds;
    for (const KLNode* node : m_changed)
        changedIds.insert(node->record().id);
    std::vector<Entry> listing;
    listing.reserve(keys->size() + inMemory.size());
    auto held = inMemory.cbegin();
    for (const ObjectStore::OrderKey& key : *keys) {
        if (!changedIds.isEmpty() && changedIds.contains(key.id))
            continue;
        const Entry saved{key.updateMs, key.id, 0, nullptr};
        for (; held != inMemory.cend() && order(*held, saved); ++held)
            listing.push_back(*held);
        listing.push_back(saved);
    }
    listing.insert(listing.end(), held, inMemory.cend());
    const bool reordered = m_listing.has_value();
    m_listing = std::move(listing);
    for (KLNode* node : std::as_const(m_registered))
        if (!m_changed.contains(node) && hasTranslation(node))
            if (auto at = listingPosition(entryFor(node)); at != m_listing->end() && at->id == node->record().id)
                at->node = node;
    if (reordered)
        emit listingReset(); // rows counted in the other order are not these
    return true;
}

const NodeRecord* NodeContext::windowRecord(qsizetype row, const Entry& entry) const
{
    for (const Window* window : {&m_window, &m_previousWindow}) {
        const qsizetype at = row - window->first;
        if (at >= 0 && at < static_cast<qsizetype>(window->rows.size())
            && window->rows[static_cast<size_t>(at)].id == entry.id)
            return &window->rows[static_cast<size_t>(at)];
    }
    return nullptr;
}

bool NodeContext::loadRowsAround(qsizetype row, QString* error)
{
    const auto missing = [this](qsizetype at) {
        const Entry& entry = (*m_listing)[static_cast<size_t>(at)];
        return !entry.node && !windowRecord(at, entry);
    };
    const qsizetype size = static_cast<qsizetype>(m_listing->size());
    // Reading upwards (the next row is there already): the rows before this one are the ones to come.
    qsizetype first = row;
    if (row + 1 < size && !missing(row + 1))
        first = std::max<qsizetype>(0, row - kRowsPerRead + 1);
    while (first < row && !missing(first))
        ++first;
    const qsizetype last = std::min(size, first + kRowsPerRead);

    Window window{first, std::vector<NodeRecord>(static_cast<size_t>(last - first))};
    // Saved rows follow the store's order: one walk along it from the first row wanted brings them in, each to
    // its place. Rows held as objects are listed from those and skipped here.
    const Entry& start = (*m_listing)[static_cast<size_t>(first)];
    if (start.updateMs != std::numeric_limits<qint64>::min()) {
        std::optional<std::vector<NodeRecord>> records = m_store->fetchTranslatedFrom(
            m_listingAscending, start.updateMs, start.id, static_cast<int>(last - first), error);
        if (!records)
            return storeFailed();
        auto next = records->begin();
        for (qsizetype at = first; at < last && next != records->end(); ++at) {
            const Entry& entry = (*m_listing)[static_cast<size_t>(at)];
            if (entry.node)
                continue;
            while (next != records->end() && next->id != entry.id && m_registered.contains(next->id))
                ++next;
            if (next != records->end() && next->id == entry.id)
                window.rows[static_cast<size_t>(at - first)] = std::move(*next++);
        }
    }
    // Whatever that walk could not reach (rows without a date, or a file changed meanwhile) is read by id.
    std::vector<qint64> ids;
    QHash<qint64, qsizetype> places;
    for (qsizetype at = first; at < last; ++at) {
        const Entry& entry = (*m_listing)[static_cast<size_t>(at)];
        if (!entry.node && window.rows[static_cast<size_t>(at - first)].id != entry.id) {
            ids.push_back(entry.id);
            places.insert(entry.id, at - first);
        }
    }
    std::optional<std::vector<NodeRecord>> records = m_store->fetchByIds(ids, error);
    if (!records)
        return storeFailed();
    for (NodeRecord& record : *records)
        window.rows[static_cast<size_t>(places.value(record.id))] = std::move(record);
    m_previousWindow = std::exchange(m_window, std::move(window));
    return true;
}

bool NodeContext::storeFailed()
{
    if (m_store->setAsideWhileOpen() == m_setAsideSeen)
        return false;
    m_setAsideSeen = m_store->setAsideWhileOpen();
    // The file was damaged and a fresh one took its place: nothing read from the old file is listed any more, and
    // the pairs in memory become new pairs, which the next save writes into the fresh file.
    m_listing.reset();
    m_window = {};
    m_previousWindow = {};
    QList<KLNode*> held = m_registered.values();
    std::sort(held.begin(), held.end(),
              [](const KLNode* a, const KLNode* b) { return a->record().id < b->record().id; });
    for (KLNode* node : held) {
        node->m_record.id = 0;
        node->m_seq = m_nextSeq++;
        m_inserted.push_back(node);
    }
    m_registered.clear();
    m_changed.clear();
    emit changed();
    emit listingReset();
    return false;
}

std::optional<KLNode*> NodeContext::firstTranslated(bool ascending, QString* error)
{
    if (!m_store) {
        noStore(error);
        return std::nullopt;
    }
    if (!m_listing && !hasChanges()) {
        // Nothing in memory can come first: the store's first row is the answer, read alone.
        const std::optional<std::vector<NodeRecord>> first = m_store->fetchTranslated(ascending, error, 1);
        if (!first) {
            storeFailed();
            return std::nullopt;
        }
        return first->empty() ? nullptr : registeredNode(first->front());
    }
    const std::optional<qsizetype> count = translatedCount(ascending, error);
    if (!count)
        return std::nullopt;
    if (*count == 0)
        return nullptr;
    KLNode* node = translatedNodeAt(ascending, 0, error);
    if (!node)
        return std::nullopt;
    return node;
}

std::optional<qsizetype> NodeContext::translatedCount(bool ascending, QString* error)
{
    if (!loadListing(ascending, error))
        return std::nullopt;
    return static_cast<qsizetype>(m_listing->size());
}

std::optional<NodeRecord> NodeContext::translatedRecordAt(bool ascending, qsizetype row, QString* error)
{
    const NodeRecord* record = translatedRecordRef(ascending, row, error);
    if (!record)
        return std::nullopt;
    return *record;
}

const NodeRecord* NodeContext::translatedRecordRef(bool ascending, qsizetype row, QString* error)
{
    if (!loadListing(ascending, error))
        return nullptr;
    if (row < 0 || row >= static_cast<qsizetype>(m_listing->size())) {
        *error = QStringLiteral("no listed pair at row %1").arg(row);
        return nullptr;
    }
    const Entry& entry = (*m_listing)[static_cast<size_t>(row)];
    if (entry.node)
        return &entry.node->record();
    if (const NodeRecord* record = windowRecord(row, entry))
        return record;
    if (!loadRowsAround(row, error))
        return nullptr;
    if (const NodeRecord* record = windowRecord(row, entry))
        return record;
    *error = QStringLiteral("the listed row %1 is no longer in the store").arg(entry.id);
    return nullptr;
}

bool NodeContext::forEachTranslated(bool ascending, const std::function<void(const NodeRecord&)>& visit, QString* error)
{
    if (!loadListing(ascending, error))
        return false;
    const std::vector<Entry>& listing = *m_listing;
    // Pairs with values in memory (unsaved, or changed since) are listed from there; the store's rows fill the
    // other places, in the same order.
    const auto inMemory = [this](const Entry& entry) {
        return entry.node && (entry.id == 0 || m_changed.contains(entry.node));
    };
    size_t next = 0;
    bool inStep = true;
    const bool read = m_store->forEachTranslated(
        ascending,
        [&](const NodeRecord& row) {
            if (!inStep)
                return;
            if (KLNode* held = m_registered.value(row.id, nullptr); held && m_changed.contains(held))
                return;
            for (; next < listing.size() && inMemory(listing[next]); ++next)
                visit(listing[next].node->record());
            if (next >= listing.size() || listing[next].id != row.id) {
                inStep = false;
                return;
            }
            const Entry& entry = listing[next++];
            visit(entry.node ? entry.node->record() : row);
        },
        error);
    if (!read)
        return storeFailed();
    for (; inStep && next < listing.size() && inMemory(listing[next]); ++next)
        visit(listing[next].node->record());
    if (!inStep || next != listing.size()) {
        // The file changed behind this context's back: the order is read again at the next call.
        m_listing.reset();
        *error = QStringLiteral("the store changed while it was read");
        emit listingReset();
        return false;
    }
    return true;
}

KLNode* NodeContext::translatedNodeAt(bool ascending, qsizetype row, QString* error)
{
    const std::optional<NodeRecord> record = translatedRecordAt(ascending, row, error);
    if (!record)
        return nullptr;
    const Entry& entry = (*m_listing)[static_cast<size_t>(row)];
    return entry.node ? entry.node : registeredNode(*record);
}

std::optional<QList<KLNode*>> NodeContext::fetchTranslated(bool ascending, QString* error)
{
    const std::optional<qsizetype> count = translatedCount(ascending, error);
    if (!count)
        return std::nullopt;
    QList<KLNode*> nodes;
    nodes.reserve(*count);
    for (qsizetype row = 0; row < *count; ++row) {
        KLNode* node = translatedNodeAt(ascending, row, error);
        if (!node)
            return std::nullopt;
        nodes.append(node);
    }
    return nodes;
}

std::optional<QList<KLNode*>> NodeContext::fetchTranslatedWithTexts(const QString& text1, const QString& text2,
                                                                    QString* error)
{
    if (!m_store) {
        noStore(error);
        return std::nullopt;
    }
    QList<KLNode*> found;
    if (text2.isEmpty())
        return found; // an untranslated pair is never listed
    const std::optional<std::vector<NodeRecord>> records = m_store->fetchWithTexts(text1, text2, error);
    if (!records) {
        storeFailed();
        return std::nullopt;
    }
    QSet<KLNode*> seen;
    for (const NodeRecord& record : *records) {
        KLNode* node = m_registered.value(record.id, nullptr);
        if (node && m_changed.contains(node))
            continue; // judged by its values in memory below
        node = registeredNode(record);
        found.append(node);
        seen.insert(node);
    }
    auto matches = [&](const KLNode* node) { return node->text1() == text1 && node->text2() == text2; };
    for (KLNode* node : m_inserted)
        if (!seen.contains(node) && matches(node))
            found.append(node), seen.insert(node);
    for (KLNode* node : m_changed)
        if (!seen.contains(node) && matches(node))
            found.append(node), seen.insert(node);
    return found;
}

bool NodeContext::save(QString* error)
{
    if (!hasChanges())
        return true;
    if (!m_store)
        return noStore(error);
    const int setAsideBefore = m_setAsideSeen;
    if (writeChanges(error))
        return true;
    // A damaged file set aside by this save leaves a fresh one in its place: the pairs go there at once.
    return m_setAsideSeen != setAsideBefore && m_store->isOpen() && writeChanges(error);
}

bool NodeContext::writeChanges(QString* error)
{
    std::vector<NodeRecord> inserted;
    std::vector<NodeRecord> updated;
    for (const KLNode* node : m_inserted)
        inserted.push_back(node->record());
    for (const KLNode* node : m_changed)
        updated.push_back(node->record());
    const std::optional<std::vector<qint64>> ids = m_store->save(inserted, updated, error);
    if (!ids)
        return storeFailed();
    for (size_t i = 0; i < m_inserted.size(); ++i) {
        KLNode* node = m_inserted[i];
        // A saved pair sorts among the saved ones by its new id; its values stay as they were.
        const std::optional<qsizetype> before = listedRow(node);
        removeFromListing(node);
        node->m_record.id = (*ids)[i];
        node->m_seq = 0;
        m_registered.insert((*ids)[i], node);
        addToListing(node);
        if (const std::optional<qsizetype> after = listedRow(node); before != after)
            reportMove(before, after);
    }
    m_inserted.clear();
    m_changed.clear();
    emit changed();
    return true;
}
