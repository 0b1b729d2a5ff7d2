/*
 * Paints the language picker's rows from the LanguageTableModel roles. Header rows get a bold,
 * smaller, upper-cased title sitting at the bottom. Language rows get an optional mark fill, a
 * selection or hover tint, a flag, an accessory at the right and the name elided to fit. When
 * m_markedRowColor is valid, the marked row is filled with it and gets white text. Otherwise the
 * marked row gets a drawn check mark, unless the voice mark is shown for it.
 */
#include "ui/KLLanguageTableCell.h"

#include "platform/ui/Images.h"
#include "ui/LanguageTableModel.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int kRowHeight = 40;
constexpr int kHeaderHeight = 28;
constexpr QSize kFlagSize(32, 24);
constexpr int kMargin = 12;
}

KLLanguageTableCell::KLLanguageTableCell(QObject* parent) : QStyledItemDelegate(parent) {}

QSize KLLanguageTableCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool header = index.data(LanguageTableModel::IsHeaderRole).toBool();
    // Falls back to a width of 200 only while the option has no width. Header rows are 28 high,
    // language rows 40.
    return {option.rect.width() > 0 ? option.rect.width() : 200, header ? kHeaderHeight : kRowHeight};
}

void KLLanguageTableCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Saved state is restored on both return paths, so font, pen and render hints do not carry
    // into the next row's paint.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    const QPalette& palette = option.palette;
    if (index.data(LanguageTableModel::IsHeaderRole).toBool()) {
        QFont font = option.font;
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 0.85);
        painter->setFont(font);
        painter->setPen(palette.color(QPalette::PlaceholderText));
        painter->drawText(rect.adjusted(kMargin, 0, -kMargin, 0), Qt::AlignLeft | Qt::AlignBottom,
                          index.data().toString().toUpper());
        painter->restore();
        return;
    }
    const bool marked = index.data(LanguageTableModel::IsMarkedRole).toBool();
    const bool current = option.state & QStyle::State_Selected;
    // Marking by colour needs a valid colour; without one the mark is the drawn check.
    const bool colouredMark = marked && m_markedRowColor.isValid();
    QColor text = index.data(Qt::ForegroundRole).value<QColor>();
    if (!text.isValid())
        text = palette.color(QPalette::Text);
    // The fill of the mark comes first, so the selection and hover tints are laid over it.
    if (colouredMark) {
        painter->fillRect(rect, m_markedRowColor);
        text = Qt::white;
    }
    if (current) {
        QColor highlight = palette.color(QPalette::Highlight);
        // The tint is translucent: alpha 120 over a coloured row, 60 over a plain one, and 25 for
        // hover.
        highlight.setAlpha(colouredMark ? 120 : 60);
        painter->fillRect(rect, highlight);
    } else if (option.state & QStyle::State_MouseOver) {
        QColor hover = palette.color(QPalette::Highlight);
        hover.setAlpha(25);
        painter->fillRect(rect, hover);
    }

    int x = rect.left() + kMargin;
    const QIcon flag = index.data(Qt::DecorationRole).value<QIcon>();
    // The flag is centred vertically. In a 40-high row at top 0, center().y() is 19, and 19 − 12 +
    // 1 gives a top of 8, so the flag covers 8 to 31.
    const QRect flagRect(QPoint(x, rect.center().y() - kFlagSize.height() / 2 + 1), kFlagSize);
    if (!flag.isNull())
        flag.paint(painter, flagRect);
    // The text starts after the flag's slot even when there is no flag, so the names line up at
    // left + 56.
    x += kFlagSize.width() + kMargin;

    // The right-hand accessory: the voice mark where the edition shows one, else the check mark.
    const int accessoryWidth = 24;
    // rect.right() is inclusive: in a 300-wide row at left 0 it is 299, and the accessory spans
    // 263 to 286.
    const QRect accessory(rect.right() - kMargin - accessoryWidth, rect.top(), accessoryWidth, rect.height());
    const bool voiceMark = m_showsVoiceMark && index.data(LanguageTableModel::HasVoiceMarkRole).toBool();
    if (voiceMark) {
        painter->setPen(text);
        painter->drawText(accessory, Qt::AlignCenter, QStringLiteral("\U0001F50A"));
    } else if (marked && !colouredMark) {
        QPen pen(palette.color(QPalette::Highlight), 2.2);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        const QPointF c = QRectF(accessory).center();
        // The three points, set relative to the accessory's centre, draw the tick.
        const QPointF points[] = {c + QPointF(-6, 0), c + QPointF(-2, 4), c + QPointF(6, -5)};
        painter->drawPolyline(points, 3);
    }

    painter->setPen(text);
    QFont font = option.font;
    font.setBold(marked);
    painter->setFont(font);
    // The name ends 4 pixels before the accessory and is elided on the right to that width.
    const QRect textRect(x, rect.top(), accessory.left() - x - 4, rect.height());
    const QString name = painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->restore();
}
