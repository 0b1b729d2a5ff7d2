#include "model/KLNode.h"
#include "model/NodeContext.h"

#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>

// The listed order of a long history without reading it: the store counts its listed rows and places a key among
// them from its indexes; rows are read in runs around those asked for; the few pairs held in memory are merged in
// by their place among the store's rows.
//
// The store finds a row by its position only by walking its index from an end, which in the middle of a long
// history costs milliseconds. So the keys of rows at known positions (landmarks) are kept: the edges of every run
// read, and one every kLandmarkSpacing rows, walked out while the event loop is idle. A run anywhere is then a seek
// to the nearest landmark and a short walk.

namespace {
// Rows read at once around a row asked for, and how many such runs are kept: scrolling back and forth over the
// border of two runs, or between the two ends of the history, reads nothing again.
constexpr qsizetype kRowsPerRead = 1024;
constexpr size_t kRunsKept = 3;
// One landmark is placed per turn of the event loop, a walk of this many index entries: a fraction of a millisecond,
// so that whatever else the loop has to do (a frame to paint, a click) waits no longer.
constexpr qsizetype kLandmarkSpacing = 4096;
}

bool NodeContext::loadListing(bool ascending, QString* error)
{
    if (m_listing && m_listing->ascending == ascending)
        return true;
    if (!m_store) {
        *error = QStringLiteral("there is no history store");
        return false;
    }
    const bool reordered = m_listing.has_value();
    m_listing.reset();
    const std::optional<qsizetype> stored = m_store->countTranslated(error);
    const std::optional<qsizetype> undated = stored ? m_store->countUndatedTranslated(error) : std::nullopt;
    if (!undated)
        return storeFailed();
    // Built whole and moved in: clang 14 takes a nested struct with member initialisers for not
    // default-constructible inside its enclosing class, so std::optional::emplace() has no match there.
    m_listing = Listing{ascending, *stored, *undated > 0, {}, {}, {}, {}};
    // Pairs with unsaved changes take their place from their values in memory, not from the file.
    for (KLNode* node : std::as_const(m_changed)) {
        const StoredKey storedKey = m_storedKeys.value(node);
        if (!storedKey.listed)
            continue;
        const std::optional<qsizetype> rank = storedRank(storedKey.key, error);
        if (!rank) {
            dropListing();
            return storeFailed();
        }
        hideAt(*rank);
    }
    for (KLNode* node : listedInMemory(ascending)) {
        if (!placeInMemory(node, error)) {
            dropListing();
            return storeFailed();
        }
    }
    scheduleLandmarks();
    if (reordered)
        emit listingReset(); // rows counted in the other order are not these
    return true;
}

void NodeContext::dropListing() { m_listing.reset(); }

qsizetype NodeContext::listedCount() const
{
    return m_listing->stored - static_cast<qsizetype>(m_listing->hidden.size())
           + static_cast<qsizetype>(m_listing->memory.size());
}

qsizetype NodeContext::hiddenBefore(qsizetype stored) const
{
    const std::vector<qsizetype>& hidden = m_listing->hidden;
    return std::lower_bound(hidden.begin(), hidden.end(), stored) - hidden.begin();
}

// The store's rows before this one, less the hidden ones, and the pairs in memory that come before it.
qsizetype NodeContext::rowOfStored(qsizetype stored) const
{
    const std::vector<MemoryEntry>& memory = m_listing->memory;
    const auto memoryBefore = std::upper_bound(memory.begin(), memory.end(), stored,
                                               [](qsizetype at, const MemoryEntry& entry) { return at < entry.rank; })
                              - memory.begin();
    return stored - hiddenBefore(stored) + memoryBefore;
}

qsizetype NodeContext::rowOfMemory(size_t index) const
{
    const qsizetype rank = m_listing->memory[index].rank;
    return static_cast<qsizetype>(index) + rank - hiddenBefore(rank);
}

std::optional<NodeContext::Place> NodeContext::placeOf(qsizetype row) const
{
    if (row < 0 || row >= listedCount())
        return std::nullopt;
    const Listing& listing = *m_listing;
    if (listing.memory.empty() && listing.hidden.empty())
        return Place{nullptr, row};
    for (size_t i = 0; i < listing.memory.size(); ++i)
        if (rowOfMemory(i) == row)
            return Place{listing.memory[i].node, -1};
    // The first store position at or past the row (rowOfStored never falls), then past the hidden ones.
    qsizetype low = 0;
    qsizetype high = listing.stored;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (rowOfStored(middle) < row)
            low = middle + 1;
        else
            high = middle;
    }
    while (low < listing.stored && std::binary_search(listing.hidden.begin(), listing.hidden.end(), low))
        ++low;
    if (low < listing.stored && rowOfStored(low) == row)
        return Place{nullptr, low};
    return std::nullopt;
}

std::optional<qsizetype> NodeContext::listedRow(KLNode* node)
{
    if (!m_listing || !node->hasTranslation())
        return std::nullopt;
    if (inMemory(node)) {
        const std::vector<MemoryEntry>& memory = m_listing->memory;
        for (size_t i = 0; i < memory.size(); ++i)
            if (memory[i].node == node)
                return rowOfMemory(i);
        return std::nullopt;
    }
    QString error;
    const std::optional<qsizetype> rank = storedRank(keyOf(node), &error);
    if (!rank)
        return std::nullopt;
    return rowOfStored(*rank);
}

std::optional<qsizetype> NodeContext::storedRank(const Key& key, QString* error)
{
    const Listing& listing = *m_listing;
    const bool ascending = listing.ascending;
    // Runs already read place most keys asked for: the pairs around those in view, and the newest.
    for (const Run& run : listing.runs) {
        if (run.rows.empty())
            continue;
        const Key front = keyOf(run.rows.front());
        const Key back = keyOf(run.rows.back());
        if (!before(key, front, ascending) && !before(back, key, ascending)) {
            const auto at = std::lower_bound(
                run.rows.begin(), run.rows.end(), key,
                [ascending](const ListedPair& pair, const Key& k) { return before(keyOf(pair), k, ascending); });
            return run.first + (at - run.rows.begin());
        }
        if (run.end() == listing.stored && before(back, key, ascending))
            return listing.stored;
        if (run.first == 0 && before(key, front, ascending))
            return 0;
    }
    if (listing.stored == 0)
        return 0;
    const std::optional<qsizetype> rank = m_store->countTranslatedBefore(
        ascending, key.updateMs, key.id != 0 ? key.id : kUnsavedId, listing.stored, error);
    if (!rank)
        return std::nullopt;
    return std::min(*rank, listing.stored);
}

void NodeContext::hideAt(qsizetype stored)
{
    std::vector<qsizetype>& hidden = m_listing->hidden;
    const auto at = std::lower_bound(hidden.begin(), hidden.end(), stored);
    if (at == hidden.end() || *at != stored)
        hidden.insert(at, stored);
}

bool NodeContext::placeInMemory(KLNode* node, QString* error)
{
    const Key key = keyOf(node);
    const std::optional<qsizetype> rank = storedRank(key, error);
    if (!rank)
        return false;
    std::vector<MemoryEntry>& memory = m_listing->memory;
    const bool ascending = m_listing->ascending;
    const auto at =
        std::lower_bound(memory.begin(), memory.end(), key, [ascending](const MemoryEntry& entry, const Key& k) {
            return before(entry.key, k, ascending);
        });
    memory.insert(at, MemoryEntry{key, node, *rank});
    return true;
}

void NodeContext::removeFromMemory(KLNode* node)
{
    std::vector<MemoryEntry>& memory = m_listing->memory;
    memory.erase(
        std::remove_if(memory.begin(), memory.end(), [node](const MemoryEntry& entry) { return entry.node == node; }),
        memory.end());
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

const ListedPair* NodeContext::runRow(qsizetype stored) const
{
    for (auto run = m_listing->runs.rbegin(); run != m_listing->runs.rend(); ++run)
        if (stored >= run->first && stored < run->end())
            return &run->rows[static_cast<size_t>(stored - run->first)];
    return nullptr;
}

const ListedPair* NodeContext::storedPair(qsizetype stored, QString* error)
{
    if (const ListedPair* pair = runRow(stored))
        return pair;
    if (!readRunAround(stored, error))
        return nullptr;
    return runRow(stored);
}

bool NodeContext::readRunAround(qsizetype stored, QString* error)
{
    Listing& listing = *m_listing;
    qsizetype first = 0;
    qsizetype last = 0;
    bool backwards = false;
    std::optional<ObjectStore::OrderKey> after;
    qsizetype skip = 0;
    // Reading on from where a run ends, or back from where one starts, is a walk from its edge along the index;
    // elsewhere the run is found from the nearest landmark, or by position counted from the nearer end.
    const auto onward = std::find_if(listing.runs.begin(), listing.runs.end(),
                                     [stored](const Run& run) { return !run.rows.empty() && run.end() == stored; });
    const auto back = std::find_if(listing.runs.begin(), listing.runs.end(),
                                   [stored](const Run& run) { return !run.rows.empty() && run.first == stored + 1; });
    if (onward != listing.runs.end()) {
        first = stored;
        last = std::min(listing.stored, stored + kRowsPerRead);
        if (!listing.undated)
            after = ObjectStore::OrderKey{onward->rows.back().id, onward->rows.back().updateMs};
        else
            skip = first;
    } else if (back != listing.runs.end()) {
        last = stored + 1;
        first = std::max<qsizetype>(0, last - kRowsPerRead);
        backwards = true;
        if (!listing.undated)
            after = ObjectStore::OrderKey{back->rows.front().id, back->rows.front().updateMs};
        else
            skip = listing.stored - last;
    } else {
        first = std::max<qsizetype>(0, stored - kRowsPerRead / 2);
        last = std::min(listing.stored, first + kRowsPerRead);
        first = std::max<qsizetype>(0, last - kRowsPerRead);
        backwards = listing.stored - last < first;
        skip = backwards ? listing.stored - last : first;
        const std::vector<Landmark>& marks = listing.landmarks;
        const auto byPosition = [](const Landmark& mark, qsizetype at) { return mark.stored < at; };
        // The nearest landmark past the run, read back from; or before it, read on from.
        if (const auto past = std::lower_bound(marks.begin(), marks.end(), last, byPosition);
            past != marks.end() && past->stored - last < skip) {
            skip = past->stored - last;
            backwards = true;
            after = past->key;
        }
        if (const auto before = std::lower_bound(marks.begin(), marks.end(), first, byPosition);
            before != marks.begin() && first - std::prev(before)->stored - 1 < skip) {
            skip = first - std::prev(before)->stored - 1;
            backwards = false;
            after = std::prev(before)->key;
        }
    }
    std::optional<std::vector<ListedPair>> rows =
        m_store->fetchListed(listing.ascending != backwards, after, skip, static_cast<int>(last - first), error);
    if (!rows)
        return storeFailed();
    if (static_cast<qsizetype>(rows->size()) != last - first) {
        // The file changed behind this context's back: the listing is counted again.
        *error = QStringLiteral("the store changed while it was read");
        dropListing();
        emit listingReset();
        return false;
    }
    if (backwards)
        std::reverse(rows->begin(), rows->end());
    if (listing.runs.size() >= kRunsKept)
        listing.runs.erase(listing.runs.begin());
    listing.runs.push_back(Run{first, std::move(*rows)});
    const Run& read = listing.runs.back();
    if (!listing.undated && !read.rows.empty()) {
        addLandmark(read.first, read.rows.front());
        addLandmark(read.end() - 1, read.rows.back());
    }
    return true;
}

void NodeContext::addLandmark(qsizetype stored, const ListedPair& pair)
{
    std::vector<Landmark>& marks = m_listing->landmarks;
    const auto at = std::lower_bound(marks.begin(), marks.end(), stored,
                                     [](const Landmark& mark, qsizetype position) { return mark.stored < position; });
    if (at == marks.end() || at->stored != stored)
        marks.insert(at, Landmark{stored, ObjectStore::OrderKey{pair.id, pair.updateMs}});
}

void NodeContext::scheduleLandmarks()
{
    if (m_landmarksDue || !m_listing || m_listing->undated || m_listing->stored <= kLandmarkSpacing)
        return;
    m_landmarksDue = true;
    QTimer::singleShot(0, this, &NodeContext::placeLandmarks);
}

void NodeContext::placeLandmarks()
{
    m_landmarksDue = false;
    if (!m_listing || m_listing->undated)
        return;
    const Listing& listing = *m_listing;
    // The first gap wider than the spacing, from before the first row on.
    qsizetype from = -1;
    std::optional<ObjectStore::OrderKey> key;
    for (const Landmark& mark : listing.landmarks) {
        if (mark.stored - from > kLandmarkSpacing)
            break;
        from = mark.stored;
        key = mark.key;
    }
    if (listing.stored - from <= kLandmarkSpacing)
        return; // every row is near a landmark
    QString error;
    const std::optional<std::vector<ListedPair>> rows =
        m_store->fetchListed(listing.ascending, key, kLandmarkSpacing - 1, 1, &error);
    if (!rows) {
        storeFailed();
        return;
    }
    if (rows->size() != 1) { // the file changed behind this context's back
        dropListing();
        emit listingReset();
        return;
    }
    addLandmark(from + kLandmarkSpacing, rows->front());
    scheduleLandmarks();
}

void NodeContext::settleListing()
{
    Listing& listing = *m_listing;
    // A landmark's row keeps its key unless it is one of the hidden, whose values changed.
    std::vector<Landmark> landmarks;
    landmarks.reserve(listing.landmarks.size());
    for (const Landmark& mark : listing.landmarks)
        if (!std::binary_search(listing.hidden.begin(), listing.hidden.end(), mark.stored))
            landmarks.push_back(Landmark{rowOfStored(mark.stored), mark.key});
    listing.landmarks = std::move(landmarks);
    for (MemoryEntry& entry : listing.memory)
        entry.key = keyOf(entry.node); // saved now: the same place, under its new id
    for (Run& run : listing.runs) {
        const auto byRank = [](const MemoryEntry& entry, qsizetype rank) { return entry.rank < rank; };
        auto next = std::lower_bound(listing.memory.begin(), listing.memory.end(), run.first, byRank);
        Run settled;
        settled.first = run.first - hiddenBefore(run.first) + (next - listing.memory.begin());
        settled.rows.reserve(run.rows.size() + listing.memory.size());
        for (qsizetype at = run.first; at <= run.end(); ++at) {
            for (; next != listing.memory.end() && next->rank == at; ++next)
                settled.rows.push_back(pairOf(next->node));
            if (at < run.end() && !std::binary_search(listing.hidden.begin(), listing.hidden.end(), at))
                settled.rows.push_back(std::move(run.rows[static_cast<size_t>(at - run.first)]));
        }
        run = std::move(settled);
    }
    listing.stored = listedCount();
    listing.hidden.clear();
    listing.memory.clear();
}
