/*
 * Keeps pairs in memory on top of an ObjectStore: new pairs in m_inserted, saved rows in
 * m_registered (one object per row id), and saved pairs changed since their read in m_changed with
 * their old keys. Queries merge the store's rows with the pairs in memory by one ordering key
 * (update date, row id, insertion sequence), and they skip store rows whose pair has changed in
 * memory. Pair change notifications update the listing's hidden rows and memory entries and emit
 * row moves. Save writes both sets and settles the listing. When the store sets aside a damaged
 * file, every registered pair becomes a new one.
 */
#include "model/NodeContext.h"

#include "model/KLNode.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {
// The smallest value, so a pair without a date sorts first in ascending order and last in
// descending order.
constexpr qint64 kNoDate = std::numeric_limits<qint64>::min();

qint64 updateMs(const QDateTime& date) { return date.isValid() ? date.toMSecsSinceEpoch() : kNoDate; }

// Only these keys can move a pair that has already changed: nodeDidChange places it again only on
// its first change or on one of these.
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
    // The sequence orders unsaved pairs with equal dates by their insertion, the last tie-break in
    // before().
    node->m_seq = m_nextSeq++;
    m_inserted.push_back(node);
    emit changed();
    return node;
}

// By update date; equal dates by row id, unsaved pairs after every saved one (in ascending order) as inserted.
// The store's ORDER BY gives saved rows the same order, so its rows and the pairs in memory merge.
bool NodeContext::before(const Key& a, const Key& b, bool ascending)
{
    if (a.updateMs != b.updateMs)
        return ascending ? a.updateMs < b.updateMs : a.updateMs > b.updateMs;
    // Saved pairs all have seq 0 (set at save), so ties between saved pairs end here on their
    // distinct ids. Two unsaved pairs with the same date both map to kUnsavedId and fall through
    // to seq.
    const qint64 aId = a.id != 0 ? a.id : kUnsavedId;
    const qint64 bId = b.id != 0 ? b.id : kUnsavedId;
    if (aId != bId)
        return ascending ? aId < bId : aId > bId;
    return ascending ? a.seq < b.seq : a.seq > b.seq;
}

NodeContext::Key NodeContext::keyOf(const KLNode* node)
{
    // Takes the date from updateDate() while pairOf reads record.updateDate, so both give the same
    // key only if they agree.
    return {updateMs(node->updateDate()), node->record().id, node->m_seq};
}

ListedPair NodeContext::pairOf(const KLNode* node)
{
    const NodeRecord& record = node->record();
    return {record.id, updateMs(record.updateDate), record.text1, record.text2, record.codeL1};
}

void NodeContext::nodeWillChange(KLNode* node, const QString&)
{
    // The snapshot taken before the change is used by nodeDidChange to find where the pair stood.
    // A nodeDidChange without one returns early.
    m_keyBeforeChange = StoredKey{keyOf(node), node->hasTranslation()};
}

void NodeContext::nodeDidChange(KLNode* node, const QString& key, bool valueChanged)
{
    // The exchange clears the snapshot, so a later change can never reuse a stale one.
    const std::optional<StoredKey> was = std::exchange(m_keyBeforeChange, std::nullopt);
    if (!valueChanged || !was)
        return;
    // Only saved pairs that are not yet in m_changed count here. Unsaved pairs are already placed
    // among the pairs in memory.
    const bool firstChange = node->record().id != 0 && !m_changed.contains(node);
    QString error;
    bool listed = m_listing.has_value();
    // Where the pair stood: among the pairs in memory, or (saved and unchanged until now) among the store's rows.
    std::optional<qsizetype> before;
    std::optional<qsizetype> storedAt;
    // On a first change the pair's row still comes from the store, ranked by its old key. After
    // that it comes from its memory entry.
    if (listed && was->listed) {
        if (!firstChange) {
            const auto at = std::find_if(m_listing->memory.begin(), m_listing->memory.end(),
                                         [node](const MemoryEntry& entry) { return entry.node == node; });
            if (at != m_listing->memory.end())
                before = rowOfMemory(static_cast<size_t>(at - m_listing->memory.begin()));
        } else if ((storedAt = storedRank(was->key, &error))) {
            before = rowOfStored(*storedAt);
        } else {
            // The store could not rank the pair, so the listing is dropped and counted again
            // below.
            listed = false;
        }
    }
    if (firstChange) {
        m_changed.insert(node);
        // The key from before the first change is kept, so a listing built later (loadListing) can
        // hide the pair's old store row.
        m_storedKeys.insert(node, *was);
    }
    // A first change moves the pair from the store's rows to memory. Later changes re-place it
    // only when an order key changed.
    if (listed && (firstChange || isOrderKey(key))) {
        if (firstChange && was->listed)
            hideAt(*storedAt);
        removeFromMemory(node);
        // A pair that lost its translation is not placed again, so reportMove sees only its old
        // row and reports a removal.
        if (listed && node->hasTranslation())
            listed = placeInMemory(node, &error);
    }
    if (m_listing && !listed) {
        // The store could not say where the pair goes: the listing is counted again.
        storeFailed();
        dropListing();
        emit listingReset();
    } else {
        // The same row before and after reports a change. Otherwise it reports a removal and/or an
        // insertion.
        reportMove(before, listedRow(node));
    }
    emit changed();
}

std::vector<KLNode*> NodeContext::listedInMemory(bool ascending) const
{
    // Both sets are sorted into listed order, so callers can merge them in one pass with the
    // store's rows.
    std::vector<KLNode*> nodes;
    for (KLNode* node : m_inserted)
        if (node->hasTranslation())
            nodes.push_back(node);
    for (KLNode* node : m_changed)
        if (node->hasTranslation())
            nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end(),
              [ascending](const KLNode* a, const KLNode* b) { return before(keyOf(a), keyOf(b), ascending); });
    return nodes;
}

bool NodeContext::inMemory(KLNode* node) const { return node->record().id == 0 || m_changed.contains(node); }

KLNode* NodeContext::registeredNode(const NodeRecord& record)
{
    // The reference into the map lets a missing id get its slot filled by the assignment below,
    // with no second lookup.
    KLNode*& node = m_registered[record.id];
    if (node)
        return node; // a pair already in memory keeps its values: they may hold changes not yet saved
    node = new KLNode(this, this);
    node->m_record = record;
    return node;
}

bool NodeContext::storeFailed()
{
    // An unchanged set-aside count means an ordinary failure, and nothing is reset. Every path
    // returns false, so callers can return the result directly.
    if (m_store->setAsideWhileOpen() == m_setAsideSeen)
        return false;
    m_setAsideSeen = m_store->setAsideWhileOpen();
    // The file was damaged and a fresh one took its place: nothing read from the old file is listed any more, and
    // the pairs in memory become new pairs, which the next save writes into the fresh file.
    m_listing.reset();
    QList<KLNode*> held = m_registered.values();
    // Sorting by old id gives the new sequence numbers the same relative order the store held.
    std::sort(held.begin(), held.end(),
              [](const KLNode* a, const KLNode* b) { return a->record().id < b->record().id; });
    for (KLNode* node : held) {
        node->m_record.id = 0;
        node->m_seq = m_nextSeq++;
        m_inserted.push_back(node);
    }
    m_registered.clear();
    m_changed.clear();
    m_storedKeys.clear();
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
    // With no listing and no pairs in memory, the first store row needs no listing to be built.
    if (!m_listing && !hasChanges()) {
        // Nothing in memory can come first: the store's first row is the answer, read alone.
        const std::optional<std::vector<NodeRecord>> first = m_store->fetchTranslated(ascending, error, 1);
        if (!first) {
            storeFailed();
            return std::nullopt;
        }
        // nullptr means an empty history, while nullopt means a failure.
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
    return listedCount();
}

const ListedPair* NodeContext::translatedPairRef(bool ascending, qsizetype row, QString* error)
{
    if (!loadListing(ascending, error))
        return nullptr;
    const std::optional<Place> place = placeOf(row);
    if (!place) {
        *error = QStringLiteral("no listed pair at row %1").arg(row);
        return nullptr;
    }
    if (place->node) {
        // The copy lives in a member, so the returned pointer stays valid only until the next call
        // that fills it.
        m_pairInMemory = pairOf(place->node);
        return &m_pairInMemory;
    }
    return storedPair(place->stored, error);
}

bool NodeContext::forEachTranslated(bool ascending, const std::function<void(const ListedPair&)>& visit, QString* error)
{
    if (!m_store)
        return noStore(error);
    // Pairs with values in memory (unsaved, or changed since) are listed from there; the store's rows fill the
    // other places, in the same order.
    const std::vector<KLNode*> inMemory = listedInMemory(ascending);
    auto next = inMemory.cbegin();
    const bool read = m_store->forEachTranslated(
        ascending,
        [&](const ListedPair& row) {
            // A row whose pair changed in memory is listed from its values in memory, so the
            // store's version is skipped.
            if (KLNode* held = m_registered.value(row.id, nullptr); held && m_changed.contains(held))
                return;
            // The pairs in memory that sort before this row are emitted first. For example, with
            // memory keys at 50 and 30 ms, descending, and a store row at 40 ms, the output is 50,
            // 40, then 30 after the loop.
            for (; next != inMemory.cend() && before(keyOf(*next), keyOf(row), ascending); ++next)
                visit(pairOf(*next));
            visit(row);
        },
        error);
    if (!read)
        return storeFailed();
    for (; next != inMemory.cend(); ++next)
        visit(pairOf(*next));
    return true;
}

KLNode* NodeContext::translatedNodeAt(bool ascending, qsizetype row, QString* error)
{
    if (!loadListing(ascending, error))
        return nullptr;
    const std::optional<Place> place = placeOf(row);
    if (!place) {
        *error = QStringLiteral("no listed pair at row %1").arg(row);
        return nullptr;
    }
    if (place->node)
        return place->node;
    const ListedPair* pair = storedPair(place->stored, error);
    if (!pair)
        return nullptr;
    if (KLNode* held = m_registered.value(pair->id, nullptr))
        return held;
    const qint64 id = pair->id;
    const std::optional<std::vector<NodeRecord>> records = m_store->fetchByIds({id}, error);
    if (!records) {
        storeFailed();
        return nullptr;
    }
    if (records->empty()) {
        *error = QStringLiteral("the listed row %1 is no longer in the store").arg(id);
        return nullptr;
    }
    return registeredNode(records->front());
}

std::optional<QList<KLNode*>> NodeContext::fetchTranslated(bool ascending, QString* error)
{
    if (!m_store) {
        noStore(error);
        return std::nullopt;
    }
    const std::optional<std::vector<NodeRecord>> records = m_store->fetchTranslated(ascending, error);
    if (!records) {
        storeFailed();
        return std::nullopt;
    }
    const std::vector<KLNode*> inMemory = listedInMemory(ascending);
    auto next = inMemory.cbegin();
    QList<KLNode*> nodes;
    nodes.reserve(static_cast<qsizetype>(records->size() + inMemory.size()));
    for (const NodeRecord& record : *records) {
        if (KLNode* held = m_registered.value(record.id, nullptr); held && m_changed.contains(held))
            continue;
        // Saved records use seq 0, matching keyOf for a saved pair.
        const Key key{updateMs(record.updateDate), record.id, 0};
        for (; next != inMemory.cend() && before(keyOf(*next), key, ascending); ++next)
            nodes.append(*next);
        nodes.append(registeredNode(record));
    }
    for (; next != inMemory.cend(); ++next)
        nodes.append(*next);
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
        // Its store values may be stale, so it is matched by its values in memory in the loop over
        // m_changed.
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
    // If this write failed while setting aside a damaged file, the count changes and a second
    // write goes into the fresh file.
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
    // The returned ids are read by index in the same order as m_inserted.
    const std::optional<std::vector<qint64>> ids = m_store->save(inserted, updated, error);
    if (!ids)
        return storeFailed();
    for (size_t i = 0; i < m_inserted.size(); ++i) {
        KLNode* node = m_inserted[i];
        // A saved pair keeps its place: it sorted as if its id were above every saved one, which it now is.
        node->m_record.id = (*ids)[i];
        node->m_seq = 0;
        m_registered.insert((*ids)[i], node);
    }
    // This runs after the new ids are set, because settleListing recomputes the memory keys from
    // them.
    if (m_listing)
        settleListing();
    m_inserted.clear();
    m_changed.clear();
    m_storedKeys.clear();
    emit changed();
    return true;
}
