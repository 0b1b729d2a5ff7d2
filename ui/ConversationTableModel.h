#pragma once
#include "model/KLMessage.h"

#include <QAbstractListModel>
#include <QPointer>

class ChatTableView;
class KLLinguist;
class KLNodeManager;

// The rows of the conversation table: the history's chat bubbles, one row each, in one section. A row is read from
// the history when the table asks for it, so a long history costs what is shown. The rows are counted once; after
// that a pair that comes into the history, leaves it or changes tells the table of its own two rows alone, and a
// change of language 1 only moves bubbles from side to side. A row asked for past the end reads as nothing.
class ConversationTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ConversationTableModel(KLNodeManager* nodeManager, QObject* parent = nullptr);
    ~ConversationTableModel() override;

    // Gives the table this model and the chat-bubble delegate; its minimum inset follows the window's shape.
    static ConversationTableModel* attach(ChatTableView* view, KLNodeManager* nodeManager);
    // 100 in a landscape (wider than high) window, 50 otherwise.
    static int minimumInset(const QWidget* view);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Counts the rows again and tells the table that every row may have changed.
    void reload();

private:
    void pairInserted(qsizetype pairRow);
    void pairRemoved(qsizetype pairRow);
    void pairChanged(qsizetype pairRow);
    void sidesChanged();

    QPointer<KLNodeManager> m_nodeManager;
    QPointer<KLLinguist> m_linguist;
    int m_count = 0;
    // The history's order is to be counted again: its row numbers until then are not this model's.
    bool m_reloadDue = false;
};
