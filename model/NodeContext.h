#pragma once
#include "platform/ObjectStore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class KLNode;

// The one place where pairs of the history live in memory: pairs inserted into it, pairs read from the store
// (one object per stored row, however often it is read) and their unsaved changes. It owns its pairs.
// Without a store (it could not be opened) pairs still work in memory; every fetch and save then fails.
//
// The history (pairs with a translation, by update date) is read as it is asked for: the first pair alone, a
// count and rows by position, or the pairs holding given texts. Unsaved pairs and changes count as if saved.
// Counting reads neither the rows nor their order, and a row asked for is read with the rows around it; so
// listing a long history costs what the rows in view cost.
class NodeContext : public QObject {
    Q_OBJECT
public:
    explicit NodeContext(std::unique_ptr<ObjectStore> store, QObject* parent = nullptr);
    ~NodeContext() override;

    ObjectStore* store() const { return m_store.get(); }
    KLNode* insertNewNode();
    bool hasChanges() const { return !m_inserted.empty() || !m_changed.isEmpty(); }
    // Writes every inserted and changed pair. On failure the changes stay for the next save.
    bool save(QString* error);

    // The first listed pair; nullptr when the history is empty. nullopt when the store cannot be read.
    std::optional<KLNode*> firstTranslated(bool ascending, QString* error);
    // How many pairs are listed.
    std::optional<qsizetype> translatedCount(bool ascending, QString* error);
    // What a list shows of the listed pair at `row` (0 ≤ row < count), read with the rows around it; no object is
    // made. Valid until the context is next asked for a row or changed. Null on failure.
    const ListedPair* translatedPairRef(bool ascending, qsizetype row, QString* error);
    // The same of every listed pair in order, from one walk along the store; no object is made. False when the
    // store cannot be read.
    bool forEachTranslated(bool ascending, const std::function<void(const ListedPair&)>& visit, QString* error);
    // The listed pair at `row` as the context's object.
    KLNode* translatedNodeAt(bool ascending, qsizetype row, QString* error);
    // Every listed pair as an object, in order.
    std::optional<QList<KLNode*>> fetchTranslated(bool ascending, QString* error);
    // The listed pairs whose two texts are exactly these, in no particular order.
    std::optional<QList<KLNode*>> fetchTranslatedWithTexts(const QString& text1, const QString& text2, QString* error);

signals:
    // A pair was inserted, changed or saved: what a fetch answers may differ now.
    void changed();
    // Once a count or a row was asked for, the listed order tells how it changes: a pair came in at `row`, left it,
    // or changed its values in place. After `listingReset` the order must be counted again.
    void listedInserted(qsizetype row);
    void listedRemoved(qsizetype row);
    void listedChanged(qsizetype row);
    void listingReset();

private:
    friend class KLNode;
    // A pair's place in the order: its update date (ms, INT64_MIN for none) and row id. An unsaved pair (id 0)
    // sorts as if its id were above every saved one, which is what it gets when saved; unsaved pairs among
    // themselves by insertion. So a save never moves a pair.
    struct Key {
        qint64 updateMs;
        qint64 id;
        quint64 seq;
    };
    // An unsaved pair's id, as far as the order goes.
    static constexpr qint64 kUnsavedId = std::numeric_limits<qint64>::max();
    static bool before(const Key& a, const Key& b, bool ascending);
    static Key keyOf(const KLNode* node);
    static Key keyOf(const ListedPair& pair) { return {pair.updateMs, pair.id, 0}; }
    static ListedPair pairOf(const KLNode* node);

    // A listed pair whose values are in memory (unsaved, or changed since it was read): `rank` is how many of the
    // store's listed rows come before it.
    struct MemoryEntry {
        Key key;
        KLNode* node;
        qsizetype rank;
    };
    // Rows read from the store's listed rows, from position `first` of them on.
    struct Run {
        qsizetype first = 0;
        std::vector<ListedPair> rows;
        qsizetype end() const { return first + static_cast<qsizetype>(rows.size()); }
    };
    // A stored row's place in the order, at a known position: rows near it are read from there along the index.
    struct Landmark {
        qsizetype stored;
        ObjectStore::OrderKey key;
    };
    // The listed order once counted: the store's listed rows (positions 0 … stored-1, read in runs as asked for),
    // less those whose pairs are listed from memory (`hidden`, by position), merged with `memory`.
    struct Listing {
        bool ascending = false;
        qsizetype stored = 0;
        bool undated = false; // some stored rows have no date: runs are read by position only
        std::vector<qsizetype> hidden;
        std::vector<MemoryEntry> memory;
        std::vector<Run> runs;           // the latest read last
        std::vector<Landmark> landmarks; // by position
    };
    // A row of the listing: a pair in memory, or a position among the store's rows.
    struct Place {
        KLNode* node = nullptr;
        qsizetype stored = -1;
    };
    // How a saved pair stood in the file before its first unsaved change.
    struct StoredKey {
        Key key;
        bool listed;
    };

    void nodeWillChange(KLNode* node, const QString& key);
    void nodeDidChange(KLNode* node, const QString& key, bool valueChanged);
    // Unsaved, or changed since it was read: listed from its values in memory.
    bool inMemory(KLNode* node) const;
    // The pairs in memory that are listed, in the order.
    std::vector<KLNode*> listedInMemory(bool ascending) const;
    KLNode* registeredNode(const NodeRecord& record);
    bool loadListing(bool ascending, QString* error);
    void dropListing();
    qsizetype listedCount() const;
    qsizetype hiddenBefore(qsizetype stored) const;
    qsizetype rowOfStored(qsizetype stored) const;
    qsizetype rowOfMemory(size_t index) const;
    std::optional<Place> placeOf(qsizetype row) const;
    // Where the pair stands in the listing; none when it is not listed, nothing is counted or the store failed.
    std::optional<qsizetype> listedRow(KLNode* node);
    // How many of the store's listed rows come before `key`.
    std::optional<qsizetype> storedRank(const Key& key, QString* error);
    // The store's row at this position is listed from memory instead.
    void hideAt(qsizetype stored);
    bool placeInMemory(KLNode* node, QString* error);
    void removeFromMemory(KLNode* node);
    void reportMove(std::optional<qsizetype> before, std::optional<qsizetype> after);
    const ListedPair* runRow(qsizetype stored) const;
    const ListedPair* storedPair(qsizetype stored, QString* error);
    bool readRunAround(qsizetype stored, QString* error);
    void addLandmark(qsizetype stored, const ListedPair& pair);
    // Landmarks spread over the whole listing, one at each turn of the event loop, so that a run anywhere is
    // read after a short walk.
    void scheduleLandmarks();
    void placeLandmarks();
    // After a save: the pairs in memory now stand among the store's rows, where they stood in the listing.
    void settleListing();
    // After a failed read or save: when the store set a damaged file aside, forgets what came from it. False.
    bool storeFailed();
    bool writeChanges(QString* error);

    std::unique_ptr<ObjectStore> m_store;
    QHash<qint64, KLNode*> m_registered;
    std::vector<KLNode*> m_inserted;
    QSet<KLNode*> m_changed;
    QHash<const KLNode*, StoredKey> m_storedKeys; // of the pairs in m_changed
    quint64 m_nextSeq = 1;
    int m_setAsideSeen = 0;

    std::optional<Listing> m_listing;
    bool m_landmarksDue = false;
    // Between a pair's will- and did-change: where it stood.
    std::optional<StoredKey> m_keyBeforeChange;
    ListedPair m_pairInMemory; // what translatedPairRef answers for a pair in memory
};
