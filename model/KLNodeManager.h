#pragma once
#include "model/KLMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>

class KLConfigurator;
class KLLanguage;
class KLLinguist;
class KLNode;
class NodeContext;

// Keeps the conversation: the current translation pair, the edition's rules for when pairs are written to the
// history store, and the history itself as pairs and as chat bubbles. One per process.
//
// Translation-saving editions (HN, ZE, DM, QX, WF) save a pair when its translation is set and only with both
// texts; source-saving editions (JW, YD, PY, GZ) save when the source text is set and only with a source text.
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

    // The history: pairs with a translation, newest first (oldest first in edition GZ). Fetched at every call;
    // empty when the fetch fails.
    QList<KLNode*> nodes();
    // Two bubbles per listed pair, source text first.
    QList<KLMessage> messages();

    // 1: new pairs are inserted into the store's context and saves write it; 4: pairs live in memory only.
    int persistenceMethod() const { return m_persistenceMethod; }
    NodeContext* managedObjectContext() const { return m_context; }
    // The folder of the store file.
    static QString applicationDocumentsDirectory();

private:
    KLNodeManager();
    void openStack();
    void replaceNode(KLNode* node);

    KLConfigurator* m_configurator = nullptr;
    KLLinguist* m_linguist = nullptr;
    NodeContext* m_context = nullptr;
    KLNode* m_node = nullptr;
    // The observer (the translator) whose observations of the pair were registered here; only compared, never called.
    const QObject* m_registeredObserver = nullptr;
    bool m_shouldCreateNewNode = false;
    int m_persistenceMethod = 4;
};
