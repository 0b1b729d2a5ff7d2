#pragma once
#include "platform/KeyValueObservable.h"
#include "platform/ObjectStore.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

class KLLanguage;
class NodeContext;

// One translation pair: a text in language 1, its translation in language 2, the two languages' catalogue
// codes and two dates. A pair inserted into a NodeContext is written to the history store when the context
// saves; a pair without a context lives in memory only.
//
// Every set of a stored attribute notifies the observers of its key ("text1", "text2", "codeL1", "codeL2",
// "creationDate", "updateDate", "isFavorite"), also when the value did not change; so does "activeComponent".
// Absent texts and codes are invalid QVariants, present ones QStrings.
class KLNode : public QObject, public KeyValueObservable {
    Q_OBJECT
public:
    explicit KLNode(NodeContext* context = nullptr, QObject* parent = nullptr);

    std::optional<QString> text1() const { return m_record.text1; }
    void setText1(std::optional<QString> text);
    std::optional<QString> text2() const { return m_record.text2; }
    void setText2(std::optional<QString> text);
    // A null QString is an absent code.
    QString codeL1() const { return m_record.codeL1.value_or(QString()); }
    void setCodeL1(const QString& code);
    QString codeL2() const { return m_record.codeL2.value_or(QString()); }
    void setCodeL2(const QString& code);
    QDateTime creationDate() const { return m_record.creationDate; }
    void setCreationDate(const QDateTime& date);
    QDateTime updateDate() const { return m_record.updateDate; }
    void setUpdateDate(const QDateTime& date);
    // Only a pair with a translation (text2 neither absent nor empty) is listed in the history.
    bool hasTranslation() const { return m_record.text2 && !m_record.text2->isEmpty(); }
    bool isFavorite() const { return m_record.isFavorite; }
    void setIsFavorite(bool favorite);

    // In memory only: 1 means language 1, any other value language 2. 0 on a pair read from the store.
    // The side the user works on; 0 until one is chosen.
    enum Component : int { NoComponent = 0, Component1 = 1, Component2 = 2 };
    int activeComponent() const { return m_activeComponent; }
    void setActiveComponent(int component);

    // Looked up in the catalogue from the codes at every read; null when the code is absent or unknown.
    KLLanguage* l1() const;
    KLLanguage* l2() const;
    std::optional<QString> activeText() const;
    KLLanguage* activeLanguage() const;

    // Exchanges the two sides, codes first, and makes the catalogue's language pair follow.
    void swapContent();

    NodeContext* managedObjectContext() const { return m_context; }
    const NodeRecord& record() const { return m_record; }

private:
    friend class NodeContext;
    void willChange(const QString& key);
    void didChange(const QString& key, const QVariant& oldValue, const QVariant& newValue);

    NodeContext* m_context = nullptr;
    NodeRecord m_record;
    int m_activeComponent = NoComponent;
    quint64 m_seq = 0; // set by the context for a pair inserted into it
};
