#pragma once
#include "model/KLMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>
#include <utility>

class KLConfigurator;
class KLLanguage;
class KLLinguist;
class KLNode;
class NodeContext;
struct ListedPair;

// Keeps the conversation: the current translation pair, the edition's rules for when pairs are written to the
// history store, and the history itself as pairs and as chat bubbles. One per process.
//
// The edition's `pairSaving` trait: saving when translated writes a pair when its translation is set and only with
// both texts; saving when the source changes writes it when the source text is set and only with a source text.
class KLNodeManager : public QObject {
    Q_OBJECT
public:
    static KLNodeManager* sharedInstance();
    static void resetForTesting();
    ~KLNodeManager() override;

    // The current pair; never null.
    KLNode* node() const { return m_node; }
    // Saves the current pair by the edition's rule and replaces it by a fresh one in the current languages.
    void createNewNode();
    // Stores the texts and the pair's own languages in the current pair (after a new pair, when one is due).
    void updateNodeWithText1(const std::optional<QString>& text1, const std::optional<QString>& text2);
    void updateNodeWithText1(const std::optional<QString>& text1, const std::optional<QString>& text2, KLLanguage* l1,
                             KLLanguage* l2);
    // Stores a translation that came for a pair the user has finished (another pair is current, or Done closed
    // this one): its translation and languages are set where it is, stamped and written as the edition stamps and
    // writes a translated pair, and no pair is started.
    void storeTranslation(KLNode* pair, const std::optional<QString>& text2, const KLLanguage* l1,
                          const KLLanguage* l2);
    bool shouldCreateNewNode() const { return m_shouldCreateNewNode; }
    void setShouldCreateNewNode(bool value) { m_shouldCreateNewNode = value; }
    // Pair equality: equal texts (absent equals nothing) and equal core names of both languages.
    static bool node(const KLNode* a, const KLNode* b);
    void saveCurrentNode();
    // Writes the context under persistence method 1; nothing otherwise.
    void saveNodes();
    void startNodeObserving();
    void deleteNodeObserving();
    void observeValueForKeyPath(const QString& keyPath, const QVariant& oldValue, const QVariant& newValue);

    // The history: pairs with a translation, newest first (oldest first in edition GZ); empty when the store
    // cannot be read. Lists ask for rows: the count reads only the order, a row reads the rows around it.
    int nodeCount();
    KLNode* nodeAt(int row); // null when the row cannot be read
    // Every listed pair as an object: reads the whole history.
    QList<KLNode*> nodes();
    // Two bubbles per listed pair, source text first: rows 2n and 2n+1 come from pair n.
    int messageCount();
    std::optional<KLMessage> messageAt(int row);
    QList<KLMessage> messages();

    // 1: new pairs are inserted into the store's context and saves write it; 4: pairs live in memory only.
    // How pairs are held; the numbers are the ones the design gives.
    enum PersistenceMethod : int {
        InsertedIntoStore = 1, // every new pair goes into the store's context; a save writes the context
        KeptInMemory = 4,      // new pairs belong to no context; a save writes nothing
    };
    PersistenceMethod persistenceMethod() const { return m_persistenceMethod; }
    NodeContext* managedObjectContext() const { return m_context; }
    // The folder of the store file.
    static QString applicationDocumentsDirectory();

private:
    KLNodeManager();
    void openStack();
    static void logFetchError(const QString& error);
    KLNode* firstNode();
    // One of the two bubbles of a listed pair: its source text or its translation.
    static KLMessage bubble(const ListedPair& pair, bool source, bool sourceIsLanguage1);
    bool hasListedDuplicate();
    // The edition's skip rule of a save, for any pair.
    static bool skipsSaving(const KLNode* pair);
    void replaceNode(KLNode* node);

    KLConfigurator* m_configurator = nullptr;
    KLLinguist* m_linguist = nullptr;
    NodeContext* m_context = nullptr;
    KLNode* m_node = nullptr;
    // The observer (the translator) whose observations of the pair were registered here; only compared, never called.
    const QObject* m_registeredObserver = nullptr;
    bool m_shouldCreateNewNode = false;
    PersistenceMethod m_persistenceMethod = KeptInMemory;
    // The edition's order of the history, newest first unless it lists the oldest first.
    bool m_historyOldestFirst = false;
    // The language of the code a bubble was last asked for.
    std::optional<std::pair<QString, KLLanguage*>> m_lastCodeLanguage;
};
