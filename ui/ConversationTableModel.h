#pragma once
#include "model/KLMessage.h"

#include <QAbstractListModel>
#include <QPointer>

class KLLinguist;
class KLNodeManager;
class QListView;

// The rows of the conversation table: the history's chat bubbles, one row each, in one section. A row is read from
// the history when the table asks for it, so a long history costs what is shown; the rows are counted again
// whenever the history or the language pair changes, and a row the table asks for past its end reads as nothing.
class ConversationTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ConversationTableModel(KLNodeManager* nodeManager, QObject* parent = nullptr);
    ~ConversationTableModel() override;

    // Gives the list view this model and the chat-bubble delegate; its minimum inset follows the window's shape.
    static ConversationTableModel* attach(QListView* view, KLNodeManager* nodeManager);
    // 100 in a landscape (wider than high) window, 50 otherwise.
    static int minimumInset(const QWidget* view);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Counts the rows again and tells the table that every row may have changed.
    void reload();

private:
    QPointer<KLNodeManager> m_nodeManager;
    QPointer<KLLinguist> m_linguist;
    int m_count = 0;
};
