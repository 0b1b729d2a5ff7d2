#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

class KLNode;
class ObjectStore;

// The one place where pairs of the history live in memory: pairs inserted into it, pairs read from the store
// (one object per stored row, however often it is fetched) and their unsaved changes. It owns its pairs.
// Without a store (it could not be opened) pairs still work in memory; every fetch and save then fails.
class NodeContext : public QObject {
    Q_OBJECT
public:
    explicit NodeContext(std::unique_ptr<ObjectStore> store, QObject* parent = nullptr);
    ~NodeContext() override;

    ObjectStore* store() const { return m_store.get(); }
    KLNode* insertNewNode();
    // Pairs with a translation (text2 neither absent nor empty), by update date; unsaved changes included.
    std::optional<QList<KLNode*>> fetchTranslated(bool ascending, QString* error);
    bool hasChanges() const { return !m_inserted.empty() || !m_changed.isEmpty(); }
    // Writes every inserted and changed pair. On failure the changes stay for the next save.
    bool save(QString* error);

signals:
    // A pair was inserted, changed or saved: what a fetch answers may differ now.
    void changed();

private:
    friend class KLNode;
    void nodeDidChange(KLNode* node);
    KLNode* registeredNode(const struct NodeRecord& record);

    std::unique_ptr<ObjectStore> m_store;
    QHash<qint64, KLNode*> m_registered;
    std::vector<KLNode*> m_inserted;
    QSet<KLNode*> m_changed;
};
