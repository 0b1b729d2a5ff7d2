/*
 * Serves the conversation table's rows from the node manager's message history, keeping only a row
 * count of its own and reading each message only when the view asks for it. The count is read at
 * construction and then adjusted by the context's per-pair insert, remove and change signals, each
 * covering two rows. A listing reset instead queues a single reload that counts everything again,
 * and until it runs m_reloadDue makes the per-pair handlers drop their signals. A change of the
 * linguist's l1.code re-emits only the author and colour roles of every row.
 */
#include "ui/ConversationTableModel.h"

#include "model/KLLinguist.h"
#include "model/KLNodeManager.h"
#include "model/NodeContext.h"
#include "platform/ui/ChatBubbleDelegate.h"
#include "platform/ui/ChatTableView.h"

#include <utility>

ConversationTableModel::ConversationTableModel(KLNodeManager* nodeManager, QObject* parent)
    : QAbstractListModel(parent),
      m_nodeManager(nodeManager)
{
    // Without a manager or a context no signal is connected, so the count stays as first read.
    if (NodeContext* context = nodeManager ? nodeManager->managedObjectContext() : nullptr) {
        connect(context, &NodeContext::listedInserted, this, &ConversationTableModel::pairInserted);
        connect(context, &NodeContext::listedRemoved, this, &ConversationTableModel::pairRemoved);
        connect(context, &NodeContext::listedChanged, this, &ConversationTableModel::pairChanged);
        // Counted again later: the history may find its file changed while the table reads a row for its paint.
        connect(context, &NodeContext::listingReset, this, [this] {
            // std::exchange sets the flag and returns its old value, so several resets before the
            // queued reload runs schedule it only once.
            if (!std::exchange(m_reloadDue, true))
                QMetaObject::invokeMethod(this, &ConversationTableModel::reload, Qt::QueuedConnection);
        });
    }
    // Which side a bubble stands on depends on the current language 1.
    m_linguist = KLLinguist::sharedInstance();
    // The observer's lambda captures this; the destructor removes the observers registered for
    // this owner.
    if (m_linguist)
        m_linguist->addObserver(QStringLiteral("l1.code"), this,
                                [this](const QString&, const QVariant&, const QVariant&) { sidesChanged(); });
    m_count = m_nodeManager ? m_nodeManager->messageCount() : 0;
}

ConversationTableModel::~ConversationTableModel()
{
    if (m_linguist)
        m_linguist->removeObserversOwnedBy(this);
}

ConversationTableModel* ConversationTableModel::attach(ChatTableView* view, KLNodeManager* nodeManager)
{
    // The view is the model's parent, so the model is deleted with the view.
    auto* model = new ConversationTableModel(nodeManager, view);
    QPointer<ChatTableView> guard(view);
    // The inset callback holds a QPointer rather than the raw view: once the view is gone it
    // passes null, and minimumInset then gives 50.
    view->setItemDelegate(new ChatBubbleDelegate([guard] { return minimumInset(guard); }, view));
    view->setModel(model);
    return model;
}

int ConversationTableModel::minimumInset(const QWidget* view)
{
    const QWidget* window = view ? view->window() : nullptr;
    // A 1024×768 window gives 100; a 768×1024 or square window gives 50, as does a missing view or
    // window.
    return window && window->width() > window->height() ? 100 : 50;
}

void ConversationTableModel::reload()
{
    // Cleared first, so that pair signals arriving after this reload are applied again.
    m_reloadDue = false;
    beginResetModel();
    m_count = m_nodeManager ? m_nodeManager->messageCount() : 0;
    endResetModel();
}

// A pair gives rows 2n (its source) and 2n+1 (its translation).
void ConversationTableModel::pairInserted(qsizetype pairRow)
{
    // pairRow 3 gives rows 6 and 7. With m_count 6 this is an append (first equals m_count); with
    // m_count 4 the pair lies past the known rows and the signal is dropped.
    const int first = static_cast<int>(2 * pairRow);
    if (m_reloadDue || first > m_count)
        return;
    // The range is inclusive, so first + 1 covers the pair's second row.
    beginInsertRows({}, first, first + 1);
    m_count += 2;
    endInsertRows();
}

void ConversationTableModel::pairRemoved(qsizetype pairRow)
{
    const int first = static_cast<int>(2 * pairRow);
    // Both rows must already be counted: pairRow 2 needs m_count of at least 6, since first + 1 is
    // 5.
    if (m_reloadDue || first + 1 >= m_count)
        return;
    beginRemoveRows({}, first, first + 1);
    m_count -= 2;
    endRemoveRows();
}

void ConversationTableModel::pairChanged(qsizetype pairRow)
{
    const int first = static_cast<int>(2 * pairRow);
    // The same rule as for removal: a pair whose second row is not counted is ignored.
    if (m_reloadDue || first + 1 >= m_count)
        return;
    emit dataChanged(index(first), index(first + 1));
}

void ConversationTableModel::sidesChanged()
{
    // An empty table has no range to report. Only the two roles that depend on the side are named.
    if (m_count > 0)
        emit dataChanged(index(0), index(m_count - 1),
                         {ChatBubbleDelegate::AuthorTypeRole, ChatBubbleDelegate::BubbleColorRole});
}

int ConversationTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

QVariant ConversationTableModel::data(const QModelIndex& index, int role) const
{
    // A row at or past the count, or a manager that has gone, reads as an empty QVariant.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_count || !m_nodeManager)
        return {};
    // Roles are filtered before the history is read, so queries for other roles cost no messageAt
    // lookup.
    if (role != Qt::DisplayRole && role != ChatBubbleDelegate::AuthorTypeRole
        && role != ChatBubbleDelegate::BubbleColorRole)
        return {};
    const std::optional<KLMessage> message = m_nodeManager->messageAt(index.row());
    if (!message)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // A message without text shows as an empty string rather than an empty QVariant.
        return message->message().value_or(QString());
    case ChatBubbleDelegate::AuthorTypeRole:
        return message->authorType();
    case ChatBubbleDelegate::BubbleColorRole:
        // authorType 0 maps to colour 2 and any other author type to colour 1.
        return message->authorType() != 0 ? 1 : 2;
    default:
        return {};
    }
}

Qt::ItemFlags ConversationTableModel::flags(const QModelIndex& index) const
{
    // Rows are neither selectable nor editable: tapping highlights nothing, and no edit removes a pair.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
