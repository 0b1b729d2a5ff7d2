#pragma once
#include "platform/ObjectStore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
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
    // How many pairs are listed. Reads their order (ids and dates), not their texts.
    std::optional<qsizetype> translatedCount(bool ascending, QString* error);
    // The values of the listed pair at `row` (0 ≤ row < count), read with the rows around it; no object is made.
    std::optional<NodeRecord> translatedRecordAt(bool ascending, qsizetype row, QString* error);
    // The same without a copy: valid until the context is next asked for a row or changed. Null on failure.
    const NodeRecord* translatedRecordRef(bool ascending, qsizetype row, QString* error);
    // Every listed pair's values in order, from one walk along the store; no object is made. False when the store
    // cannot be read.
    bool forEachTranslated(bool ascending, const std::function<void(const NodeRecord&)>& visit, QString* error);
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
    // One listed pair: its place in the order, and its object once one exists.
    struct Entry {
        qint64 updateMs;
        qint64 id;   // 0 while unsaved
        quint64 seq; // unsaved pairs: the order of insertion
        KLNode* node;
    };
    void nodeWillChange(KLNode* node, const QString& key);
    void nodeDidChange(KLNode* node, const QString& key, bool valueChanged);
    // Where the pair stands in the loaded listing; none when it is not listed or nothing is loaded.
    std::optional<qsizetype> listedRow(KLNode* node);
    void reportMove(std::optional<qsizetype> before, std::optional<qsizetype> after);
    KLNode* registeredNode(const NodeRecord& record);
    Entry entryFor(KLNode* node) const;
    bool before(const Entry& a, const Entry& b) const;
    bool loadListing(bool ascending, QString* error);
    // Where the entry stands or would stand in the listing (which must be loaded).
    std::vector<Entry>::iterator listingPosition(const Entry& entry);
    void addToListing(KLNode* node);
    void removeFromListing(KLNode* node);
    // Rows read for display: a run of the listing from `first`; a slot whose id is not its entry's is not read.
    struct Window {
        qsizetype first = 0;
        std::vector<NodeRecord> rows;
    };
    const NodeRecord* windowRecord(qsizetype row, const Entry& entry) const;
    bool loadRowsAround(qsizetype row, QString* error);
    // After a failed read or save: when the store set a damaged file aside, forgets what came from it. False.
    bool storeFailed();
    bool writeChanges(QString* error);

    std::unique_ptr<ObjectStore> m_store;
    QHash<qint64, KLNode*> m_registered;
    std::vector<KLNode*> m_inserted;
    QSet<KLNode*> m_changed;
    quint64 m_nextSeq = 1;
    int m_setAsideSeen = 0;

    // The listed order, once a count or a row was asked for; kept up to date as pairs change.
    std::optional<std::vector<Entry>> m_listing;
    bool m_listingAscending = false;
    // The changing pair's row before the change, between its will- and did-change.
    std::optional<qsizetype> m_rowBeforeChange;
    // Values of listed rows read for display but not made into objects: the latest run read and the one before,
    // so that scrolling back and forth over their border reads nothing again.
    Window m_window;
    Window m_previousWindow;
};
