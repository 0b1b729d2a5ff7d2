/*
 * Measures and paints list rows as chat bubbles. sizeHint and rowHeight wrap the display text in
 * bubbleFont at textWidth, and paint wraps it the same way to size a rounded bubble.
 * AuthorTypeRole picks the edge the bubble sits on and BubbleColorRole its fill. The minimumInset
 * callback is asked at each measure, and the inset is 50 without one.
 */
#include "platform/ui/ChatBubbleDelegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
// Taken off the wrap width along with the inset.
constexpr int kSidePadding = 30;
// Added to the wrapped text height.
constexpr int kHeightPadding = 15;
// The gap between a bubble and the row edge, and also the text's side inset inside the bubble.
constexpr int kBubbleMargin = 6;

// Any number other than 1 gives the green.
QColor bubbleColor(int number)
{
    // 1: the blue of language 1; 2: the green of language 2, both light enough for black text.
    return number == 1 ? QColor(206, 233, 255) : QColor(220, 243, 196);
}

// The row spans the part of the table that shows rows: its frame and scroll bar take no bubble's room.
int widthOfRow(const QStyleOptionViewItem& option)
{
    // When the widget is not an item view, the option's rectangle stands in.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}
}

ChatBubbleDelegate::ChatBubbleDelegate(std::function<int()> minimumInset, QObject* parent)
    : QStyledItemDelegate(parent),
      m_minimumInset(std::move(minimumInset))
{}

QFont ChatBubbleDelegate::bubbleFont()
{
    QFont font;
    font.setPointSize(14);
    return font;
}

// A 400-pixel row with inset 50 wraps at 400 − 50 − 30 = 320; the floor of 1 keeps the width
// positive when the inset fills the row.
int ChatBubbleDelegate::textWidth(int rowWidth) const { return std::max(1, rowWidth - minimumInset() - kSidePadding); }

int ChatBubbleDelegate::rowHeight(const QString& text, int rowWidth) const
{
    const QFontMetrics metrics(bubbleFont());
    // A box 2^24 high, so that only the width limits the wrap.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, textWidth(rowWidth), 1 << 24),
                                              Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return bounds.height() + kHeightPadding;
}

QSize ChatBubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = widthOfRow(option);
    return {width, rowHeight(index.data(Qt::DisplayRole).toString(), width)};
}

void ChatBubbleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // Any author type other than 0 sits on the left.
    const bool right = index.data(AuthorTypeRole).toInt() == 0;
    const QFontMetrics metrics(bubbleFont());
    const QRect textBounds = metrics.boundingRect(QRect(0, 0, textWidth(option.rect.width()), 1 << 24),
                                                  Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    // As wide as the widest wrapped line plus both margins, and as high as the row less 2 pixels
    // above and below.
    QRect bubble(0, 0, textBounds.width() + 2 * kBubbleMargin, option.rect.height() - 4);
    bubble.moveTop(option.rect.top() + 2);
    if (right)
        bubble.moveRight(option.rect.right() - kBubbleMargin);
    else
        bubble.moveLeft(option.rect.left() + kBubbleMargin);

    // Saved and restored so that the hint, font and pen do not carry over into other rows.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(bubble), 10, 10);
    painter->fillPath(path, bubbleColor(index.data(BubbleColorRole).toInt()));
    painter->setFont(bubbleFont());
    painter->setPen(Qt::black);
    painter->drawText(bubble.adjusted(kBubbleMargin, 4, -kBubbleMargin, 0),
                      Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    painter->restore();
}
