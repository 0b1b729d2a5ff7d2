#include "ui/ConversationTableModel.h"

#include "model/KLLinguist.h"
#include "model/KLNodeManager.h"
#include "model/NodeContext.h"
#include "platform/ui/ChatBubbleDelegate.h"

#include <QListView>

ConversationTableModel::ConversationTableModel(KLNodeManager* nodeManager, QObject* parent)
    : QAbstractListModel(parent),
      m_nodeManager(nodeManager)
{
    if (nodeManager && nodeManager->managedObjectContext())
        connect(nodeManager->managedObjectContext(), &NodeContext::changed, this, &ConversationTableModel::reload);
    // Which side a bubble stands on depends on the current language 1.
    m_linguist = KLLinguist::sharedInstance();
    if (m_linguist)
        m_linguist->addObserver(QStringLiteral("l1.code"), this,
                                [this](const QString&, const QVariant&, const QVariant&) { reload(); });
    reload();
}

ConversationTableModel::~ConversationTableModel()
{
    if (m_linguist)
        m_linguist->removeObserversOwnedBy(this);
}

ConversationTableModel* ConversationTableModel::attach(QListView* view, KLNodeManager* nodeManager)
{
    auto* model = new ConversationTableModel(nodeManager, view);
    QPointer<QListView> guard(view);
    view->setItemDelegate(new ChatBubbleDelegate([guard] { return minimumInset(guard); }, view));
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setResizeMode(QListView::Adjust);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setWordWrap(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // rows always fit the width
    return model;
}

int ConversationTableModel::minimumInset(const QWidget* view)
{
    const QWidget* window = view ? view->window() : nullptr;
    return window && window->width() > window->height() ? 100 : 50;
}

void ConversationTableModel::reload()
{
    beginResetModel();
    m_count = m_nodeManager ? m_nodeManager->messageCount() : 0;
    endResetModel();
}

int ConversationTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

QVariant ConversationTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_count || !m_nodeManager)
        return {};
    if (role != Qt::DisplayRole && role != ChatBubbleDelegate::AuthorTypeRole
        && role != ChatBubbleDelegate::BubbleColorRole)
        return {};
    const std::optional<KLMessage> message = m_nodeManager->messageAt(index.row());
    if (!message)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return message->message().value_or(QString());
    case ChatBubbleDelegate::AuthorTypeRole:
        return message->authorType();
    case ChatBubbleDelegate::BubbleColorRole:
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
