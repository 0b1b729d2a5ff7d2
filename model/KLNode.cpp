/*
 * Keeps one translation pair's stored fields and reports each set of them twice: first to the
 * owning NodeContext, through willChange before the write and didChange after it, then to the
 * key's observers with the old and new values as QVariants. Absent texts and codes travel as
 * invalid QVariants and present ones as strings, so going from absent to empty counts as a change.
 * The pair keeps no languages of its own; they are looked up in the shared KLLinguist from the
 * codes on each read.
 */
#include "model/KLNode.h"

#include "model/KLLinguist.h"
#include "model/NodeContext.h"

namespace {
// An absent text becomes an invalid QVariant and an empty one a valid empty string, so didChange
// sees the two as different values.
QVariant textVariant(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }
QVariant codeVariant(const QString& code) { return code.isNull() ? QVariant() : QVariant(code); }
}

KLNode::KLNode(NodeContext* context, QObject* parent) : QObject(parent), m_context(context) {}

void KLNode::willChange(const QString& key)
{
    // The context takes the pair out of its place in the listed order while the key of that order changes.
    if (m_context)
        m_context->nodeWillChange(this, key);
}

void KLNode::didChange(const QString& key, const QVariant& oldValue, const QVariant& newValue)
{
    // The context learns of the change first: an observer may save it from inside the notification. A set that
    // leaves the value as it was is no change to write, though its observers still hear of it.
    if (m_context)
        m_context->nodeDidChange(this, key, oldValue != newValue);
    notifyObservers(key, oldValue, newValue);
}

void KLNode::setText1(std::optional<QString> text)
{
    const QVariant old = textVariant(m_record.text1);
    willChange(QStringLiteral("text1"));
    m_record.text1 = std::move(text);
    didChange(QStringLiteral("text1"), old, textVariant(m_record.text1));
}

void KLNode::setText2(std::optional<QString> text)
{
    const QVariant old = textVariant(m_record.text2);
    willChange(QStringLiteral("text2"));
    m_record.text2 = std::move(text);
    didChange(QStringLiteral("text2"), old, textVariant(m_record.text2));
}

void KLNode::setCodeL1(const QString& code)
{
    const QVariant old = codeVariant(codeL1());
    willChange(QStringLiteral("codeL1"));
    // A null code is kept as absent, while an empty but non-null code stays present.
    m_record.codeL1 = code.isNull() ? std::nullopt : std::optional<QString>(code);
    didChange(QStringLiteral("codeL1"), old, codeVariant(code));
}

void KLNode::setCodeL2(const QString& code)
{
    const QVariant old = codeVariant(codeL2());
    willChange(QStringLiteral("codeL2"));
    m_record.codeL2 = code.isNull() ? std::nullopt : std::optional<QString>(code);
    didChange(QStringLiteral("codeL2"), old, codeVariant(code));
}

void KLNode::setCreationDate(const QDateTime& date)
{
    // The previous date is wrapped before the write so that the context and the observers both
    // receive it.
    const QVariant old = m_record.creationDate;
    willChange(QStringLiteral("creationDate"));
    m_record.creationDate = date;
    didChange(QStringLiteral("creationDate"), old, date);
}

void KLNode::setUpdateDate(const QDateTime& date)
{
    const QVariant old = m_record.updateDate;
    willChange(QStringLiteral("updateDate"));
    m_record.updateDate = date;
    didChange(QStringLiteral("updateDate"), old, date);
}

void KLNode::setIsFavorite(bool favorite)
{
    const bool old = m_record.isFavorite;
    willChange(QStringLiteral("isFavorite"));
    m_record.isFavorite = favorite;
    didChange(QStringLiteral("isFavorite"), old, favorite);
}

void KLNode::setActiveComponent(int component)
{
    // This is not a stored attribute: the context is never told, and only the observers of
    // activeComponent hear of the set.
    const int old = m_activeComponent;
    m_activeComponent = component;
    notifyObservers(QStringLiteral("activeComponent"), old, component);
}

KLLanguage* KLNode::l1() const { return KLLinguist::sharedInstance()->languageForCode(codeL1()); }

KLLanguage* KLNode::l2() const { return KLLinguist::sharedInstance()->languageForCode(codeL2()); }

std::optional<QString> KLNode::activeText() const { return m_activeComponent == Component1 ? text1() : text2(); }

KLLanguage* KLNode::activeLanguage() const { return m_activeComponent == Component1 ? l1() : l2(); }

void KLNode::swapContent()
{
    // Codes are swapped before texts, so observers of text1 and text2 already see the swapped
    // languages. Example: codes fr/en become en/fr, the linguist gets en as language 1 and fr as
    // language 2, and then the texts follow.
    const QString oldCodeL1 = codeL1();
    const QString oldCodeL2 = codeL2();
    setCodeL1(oldCodeL2);
    setCodeL2(oldCodeL1);
    KLLinguist* linguist = KLLinguist::sharedInstance();
    // The linguist's pair is taken from lookups of the new codes, so an unknown code hands it
    // null.
    linguist->setL1(l1());
    linguist->setL2(l2());
    const std::optional<QString> oldText1 = text1();
    const std::optional<QString> oldText2 = text2();
    setText1(oldText2);
    setText2(oldText1);
}
