#include "platform/ui/ChatTableView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace {
constexpr int kScrollStep = 20;

int clampToInt(qint64 value) { return static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max())); }
}

ChatTableView::ChatTableView(QWidget* parent) : QAbstractItemView(parent)
{
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
}

int ChatTableView::rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }

void ChatTableView::setModel(QAbstractItemModel* newModel)
{
    QAbstractItemView::setModel(newModel);
    m_place = {};
    forgetHeights(0, -1);
}

void ChatTableView::reset()
{
    QAbstractItemView::reset();
    forgetHeights(0, -1);
    m_place = clamped(m_place);
    syncScrollBar();
    viewport()->update();
}

// first..last, or every row when last < first; the table is sized to the model's rows again.
void ChatTableView::forgetHeights(int first, int last)
{
    if (last < first) {
        m_heights.assign(static_cast<size_t>(rows()), -1);
        m_measuredSum = 0;
        m_measuredRows = 0;
        return;
    }
    for (int row = std::max(0, first); row <= last && row < static_cast<int>(m_heights.size()); ++row) {
        int& height = m_heights[static_cast<size_t>(row)];
        if (height >= 0) {
            m_measuredSum -= height;
            --m_measuredRows;
            height = -1;
        }
    }
}

int ChatTableView::estimatedRowHeight() const
{
    if (m_measuredRows > 0)
        return std::max<int>(1, static_cast<int>(m_measuredSum / m_measuredRows));
    return 2 * fontMetrics().height();
}

int ChatTableView::rowHeight(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_heights.size()))
        return estimatedRowHeight();
    int& height = m_heights[static_cast<size_t>(row)];
    if (height < 0) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(0, 0, viewport()->width(), 0);
        QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
        height = std::max(1, delegate ? delegate->sizeHint(option, index).height() : 1);
        m_measuredSum += height;
        ++m_measuredRows;
    }
    return height;
}

ChatTableView::Place ChatTableView::lastPlace() const
{
    const int viewportHeight = viewport()->height();
    int below = 0;
    for (int row = rows() - 1; row >= 0; --row) {
        below += rowHeight(row);
        if (below >= viewportHeight)
            return {row, below - viewportHeight};
    }
    return {};
}

int ChatTableView::reachFrom(Place place, int limit) const
{
    const int count = rows();
    qint64 reach = -place.offset;
    for (int row = place.row; row < count && reach <= limit; ++row)
        reach += rowHeight(row);
    return clampToInt(reach);
}

ChatTableView::Place ChatTableView::clamped(Place place) const
{
    const int count = rows();
    if (count == 0)
        return {};
    place.row = std::clamp(place.row, 0, count - 1);
    place.offset = std::clamp(place.offset, 0, rowHeight(place.row) - 1);
    // A place is past the last one only when the rows below it leave the viewport short: the end of a long
    // history is measured (and read) only when the view gets there.
    const int viewportHeight = viewport()->height();
    return reachFrom(place, viewportHeight) >= viewportHeight ? place : lastPlace();
}

// Walks the rows: dy > 0 shows rows further down.
ChatTableView::Place ChatTableView::movedBy(Place place, int dy) const
{
    const int count = rows();
    place.offset += dy;
    while (place.offset >= rowHeight(place.row) && place.row < count - 1) {
        place.offset -= rowHeight(place.row);
        ++place.row;
    }
    while (place.offset < 0 && place.row > 0) {
        --place.row;
        place.offset += rowHeight(place.row);
    }
    return clamped(place);
}

ChatTableView::Place ChatTableView::placeOfScrollValue(int value) const
{
    if (value <= 0)
        return {};
    if (value >= verticalScrollBar()->maximum())
        return lastPlace();
    const int estimate = estimatedRowHeight();
    Place place{value / estimate, 0};
    if (place.row < rows())
        place.offset = static_cast<int>(qint64(value % estimate) * rowHeight(place.row) / estimate);
    return clamped(place);
}

void ChatTableView::setPlace(Place place)
{
    place = clamped(place);
    if (place == m_place)
        return;
    m_place = place;
    syncScrollBar();
    viewport()->update();
}

void ChatTableView::syncScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int viewportHeight = viewport()->height();
    // The place is a clamped one: the rows below it fill the viewport exactly at the last place, and more
    // than fill it before; when they do not fill it, every row fits and there is nothing to scroll.
    const int reach = reachFrom(m_place, viewportHeight);
    int maximum = 0;
    int value = 0;
    if (m_place != Place{} || reach > viewportHeight) {
        const qint64 estimate = estimatedRowHeight();
        // At least room for the two ends and one place between them.
        maximum = std::max(2, clampToInt(rows() * estimate - viewportHeight));
        if (reach <= viewportHeight)
            value = maximum;
        else if (m_place != Place{})
            value = std::clamp(clampToInt(m_place.row * estimate + m_place.offset), 1, maximum - 1);
    }
    m_syncingScrollBar = true;
    bar->setRange(0, maximum);
    bar->setPageStep(viewportHeight);
    bar->setSingleStep(kScrollStep);
    bar->setValue(value);
    m_syncingScrollBar = false;
}

void ChatTableView::scrollContentsBy(int, int dy)
{
    if (m_syncingScrollBar || !model())
        return;
    const QScrollBar* bar = verticalScrollBar();
    Place place;
    // A drag goes where the handle points; wheel and arrow steps walk the rows from where they are, exactly.
    if (bar->isSliderDown() || bar->value() <= 0 || bar->value() >= bar->maximum())
        place = placeOfScrollValue(bar->value());
    else
        place = movedBy(m_place, -dy);
    if (bar->isSliderDown()) {
        m_place = place;
        viewport()->update();
    } else {
        m_place = {-1, 0}; // the scroll bar's value is set again even when the place is the same
        setPlace(place);
    }
}

int ChatTableView::verticalOffset() const { return verticalScrollBar()->value(); }

void ChatTableView::updateGeometries()
{
    syncScrollBar();
    QAbstractItemView::updateGeometries();
}

void ChatTableView::doItemsLayout()
{
    m_place = clamped(m_place);
    QAbstractItemView::doItemsLayout();
}

void ChatTableView::resizeEvent(QResizeEvent* event)
{
    if (viewport()->width() != m_measuredWidth) {
        // Heights follow the width: the rows measure again as they are shown.
        m_measuredWidth = viewport()->width();
        forgetHeights(0, -1);
    }
    m_place = clamped(m_place);
    QAbstractItemView::resizeEvent(event);
}

QRect ChatTableView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model() || index.row() >= rows())
        return {};
    const int row = index.row();
    const int viewportHeight = viewport()->height();
    const int estimate = estimatedRowHeight();
    // Rows are measured as far as the viewport reaches; beyond it their place is an estimate and nothing is read.
    qint64 y = -m_place.offset;
    int at = m_place.row;
    while (at < row && y <= viewportHeight)
        y += rowHeight(at++);
    while (at > row && y >= 0)
        y -= rowHeight(--at);
    y += qint64(row - at) * estimate;
    const int height = at == row ? rowHeight(row) : estimate;
    return QRect(0, static_cast<int>(std::clamp<qint64>(y, -(1 << 30), 1 << 30)), viewport()->width(), height);
}

QModelIndex ChatTableView::indexAt(const QPoint& point) const
{
    if (point.y() < 0 || !model())
        return {};
    const int count = rows();
    int y = -m_place.offset;
    for (int row = m_place.row; row < count && y < viewport()->height(); ++row) {
        y += rowHeight(row);
        if (point.y() < y)
            return model()->index(row, 0, rootIndex());
    }
    return {};
}

void ChatTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model())
        return;
    const int row = index.row();
    const int viewportHeight = viewport()->height();
    const Place top{row, 0};
    // The place whose viewport ends with the row's bottom edge.
    const auto bottomAt = [&](int bottom) {
        Place place{row, 0};
        int above = rowHeight(row) - bottom;
        while (above < 0 && place.row > 0)
            above += rowHeight(--place.row);
        place.offset = std::max(0, above);
        return place;
    };
    switch (hint) {
    case PositionAtTop:
        setPlace(top);
        break;
    case PositionAtBottom:
        setPlace(bottomAt(viewportHeight));
        break;
    case PositionAtCenter:
        setPlace(bottomAt((viewportHeight + rowHeight(row)) / 2));
        break;
    case EnsureVisible: {
        const QRect rect = visualRect(index);
        if (rect.top() < 0)
            setPlace(top);
        else if (rect.bottom() >= viewportHeight)
            setPlace(rect.height() > viewportHeight ? top : bottomAt(viewportHeight));
        break;
    }
    }
}

QModelIndex ChatTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = rows();
    if (count == 0)
        return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : m_place.row;
    const int page = std::max(1, viewport()->height() / estimatedRowHeight());
    int row = current;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row = current - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = current + 1;
        break;
    case MovePageUp:
        row = current - page;
        break;
    case MovePageDown:
        row = current + page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    default:
        break;
    }
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

void ChatTableView::paintEvent(QPaintEvent* event)
{
    if (!model())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int count = rows();
    const int width = viewport()->width();
    const QRect dirty = event->rect();
    int y = -m_place.offset;
    for (int row = m_place.row; row < count && y < viewport()->height(); ++row) {
        const int height = rowHeight(row);
        option.rect = QRect(0, y, width, height);
        y += height;
        if (!option.rect.intersects(dirty))
            continue;
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (QAbstractItemDelegate* delegate = itemDelegateForIndex(index))
            delegate->paint(&painter, option, index);
    }
}

void ChatTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Only a changed text or size can change a row's height.
    if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::SizeHintRole)) {
        forgetHeights(topLeft.row(), bottomRight.row());
        m_place = clamped(m_place);
        syncScrollBar();
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void ChatTableView::rowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent == rootIndex() && first <= last) {
        const int added = last - first + 1;
        const bool hadRows = rows() > added;
        const size_t at = std::min(static_cast<size_t>(first), m_heights.size());
        m_heights.insert(m_heights.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(added), -1);
        // Rows that come in above the top push what is shown down, so what the user sees stays in place.
        if (hadRows && first <= m_place.row)
            m_place.row += added;
        m_place = clamped(m_place);
        syncScrollBar();
        viewport()->update();
    }
    QAbstractItemView::rowsInserted(parent, first, last);
}

void ChatTableView::rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent == rootIndex() && first <= last) {
        forgetHeights(first, last);
        const size_t from = std::min(static_cast<size_t>(first), m_heights.size());
        const size_t to = std::min(static_cast<size_t>(last) + 1, m_heights.size());
        m_heights.erase(m_heights.begin() + static_cast<std::ptrdiff_t>(from),
                        m_heights.begin() + static_cast<std::ptrdiff_t>(to));
        if (m_place.row > last)
            m_place.row -= last - first + 1;
        else if (m_place.row >= first)
            m_place = {first, 0};
        // The model still holds the rows: the place is checked against the new count once they are gone.
        scheduleDelayedItemsLayout();
        viewport()->update();
    }
    QAbstractItemView::rowsAboutToBeRemoved(parent, first, last);
}
