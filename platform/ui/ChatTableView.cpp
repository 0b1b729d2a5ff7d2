#include "platform/ui/ChatTableView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {
constexpr int kScrollStep = 20;
// Heights kept at most; past it, those of rows far from the place are let go (and measured again when shown).
constexpr size_t kHeightsKept = 8192;
constexpr int kRowsKeptAround = 2048;

int clampToInt(qint64 value) { return static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max())); }

bool isStep(int action)
{
    return action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderSingleStepSub
           || action == QAbstractSlider::SliderPageStepAdd || action == QAbstractSlider::SliderPageStepSub;
}
}

ChatTableView::ChatTableView(QWidget* parent) : QAbstractItemView(parent)
{
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    QScrollBar* bar = verticalScrollBar();
    // Told before the value changes: a step walks, a move of the handle may jump.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
        m_barAction = {action, bar->sliderPosition()};
    });
    // The range holds still while the handle is dragged; let go, it follows the place again.
    connect(bar, &QAbstractSlider::sliderReleased, this, &ChatTableView::syncScrollBar);
}

int ChatTableView::rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }

void ChatTableView::setModel(QAbstractItemModel* newModel)
{
    QAbstractItemView::setModel(newModel);
    m_place = {};
    forgetAllHeights();
}

void ChatTableView::reset()
{
    QAbstractItemView::reset();
    forgetAllHeights();
    m_place = clamped(m_place);
    syncScrollBar();
    viewport()->update();
}

void ChatTableView::forgetAllHeights()
{
    m_heights.clear();
    m_measuredSum = 0;
}

void ChatTableView::forgetHeights(int first, int last)
{
    if (last < first)
        return;
    const auto forget = [this](std::unordered_map<int, int>::iterator at) {
        m_measuredSum -= at->second;
        return m_heights.erase(at);
    };
    if (qint64(last) - first < qint64(m_heights.size())) {
        for (int row = first; row <= last; ++row)
            if (const auto at = m_heights.find(row); at != m_heights.end())
                forget(at);
        return;
    }
    for (auto at = m_heights.begin(); at != m_heights.end();)
        at = at->first >= first && at->first <= last ? forget(at) : std::next(at);
}

void ChatTableView::shiftHeights(int from, int by)
{
    if (std::none_of(m_heights.begin(), m_heights.end(), [from](const auto& entry) { return entry.first >= from; }))
        return; // rows came or went after every measured one: the common case, an answer at the end
    std::unordered_map<int, int> shifted;
    shifted.reserve(m_heights.size());
    for (const auto& [row, height] : m_heights)
        shifted.emplace(row >= from ? row + by : row, height);
    m_heights.swap(shifted);
}

void ChatTableView::forgetFarHeights() const
{
    for (auto at = m_heights.begin(); at != m_heights.end();) {
        if (std::abs(at->first - m_place.row) > kRowsKeptAround) {
            m_measuredSum -= at->second;
            at = m_heights.erase(at);
        } else {
            ++at;
        }
    }
}

int ChatTableView::estimatedRowHeight() const
{
    if (!m_heights.empty())
        return std::max<int>(1, static_cast<int>(m_measuredSum / static_cast<qint64>(m_heights.size())));
    return 2 * fontMetrics().height();
}

int ChatTableView::rowHeight(int row) const
{
    if (row < 0 || row >= rows())
        return estimatedRowHeight();
    if (const auto known = m_heights.find(row); known != m_heights.end())
        return known->second;
    const QModelIndex index = model()->index(row, 0, rootIndex());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, viewport()->width(), 0);
    QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
    const int height = std::max(1, delegate ? delegate->sizeHint(option, index).height() : 1);
    if (m_heights.size() >= kHeightsKept)
        forgetFarHeights();
    m_heights.emplace(row, height);
    m_measuredSum += height;
    return height;
}

ChatTableView::MeasureBasis ChatTableView::currentBasis() const { return {viewport()->width(), window()->size()}; }

bool ChatTableView::measureAgainIfChanged()
{
    const MeasureBasis basis = currentBasis();
    if (basis == m_basis)
        return false;
    m_basis = basis;
    forgetAllHeights();
    return true;
}

int ChatTableView::exactReach() const { return std::max(viewport()->height(), kScrollStep); }

ChatTableView::Place ChatTableView::lastPlace() const
{
    const int viewportHeight = viewport()->height();
    qint64 below = 0;
    for (int row = rows() - 1; row >= 0; --row) {
        below += rowHeight(row);
        if (below >= viewportHeight)
            return {row, clampToInt(below - viewportHeight)};
    }
    return {};
}

ChatTableView::Reach ChatTableView::reachFrom(Place place, qint64 limit) const
{
    const int count = rows();
    Reach reach{-place.offset, place.row};
    while (reach.next < count && reach.pixels < limit)
        reach.pixels += rowHeight(reach.next++);
    return reach;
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
    return reachFrom(place, viewportHeight).pixels >= viewportHeight ? place : lastPlace();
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

// The inverse of syncScrollBar's value: pixels from an end near it, the estimate elsewhere.
ChatTableView::Place ChatTableView::placeOfScrollValue(int value) const
{
    const int maximum = verticalScrollBar()->maximum();
    if (value <= 0)
        return {};
    if (value >= maximum)
        return lastPlace();
    const int exact = exactReach();
    if (value < exact)
        return movedBy({}, value);
    if (maximum - value < exact)
        return movedBy(lastPlace(), value - maximum);
    const int estimate = m_scaleEstimate > 0 ? m_scaleEstimate : estimatedRowHeight();
    Place place{value / estimate, 0};
    if (place.row >= rows())
        return lastPlace();
    place.offset = static_cast<int>(qint64(value % estimate) * rowHeight(place.row) / estimate);
    return clamped(place);
}

void ChatTableView::setPlace(Place place, bool syncEvenIfSame)
{
    place = clamped(place);
    const bool moved = place != m_place;
    if (!moved && !syncEvenIfSame)
        return;
    m_place = place;
    syncScrollBar();
    if (moved)
        viewport()->update();
}

// The value is the place's distance from the top and the maximum adds its distance from the end. Each is counted
// in real pixels while the end is within a page, so that a step lands on it exactly; further away it is the rows
// on the estimate (never less than a page, so that no step is cut short), the row at the top by its fraction.
void ChatTableView::syncScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int viewportHeight = viewport()->height();
    const int count = rows();
    const int exact = exactReach();
    m_scaleEstimate = estimatedRowHeight();
    const Reach shown = reachFrom(m_place, viewportHeight);
    int maximum = 0;
    int value = 0;
    // The place is a clamped one: unless every row fits at the top, the rows below it fill the viewport.
    if (m_place != Place{} || shown.pixels > viewportHeight || shown.next < count) {
        const qint64 estimate = m_scaleEstimate;
        qint64 above = exact;
        if (m_place.row < exact) { // a row is a pixel high at least: only then can the top be this near
            above = m_place.offset;
            for (int row = m_place.row; row > 0 && above < exact;)
                above += rowHeight(--row);
        }
        if (above >= exact)
            above = std::max<qint64>(exact, m_place.row * estimate
                                                + qint64(m_place.offset) * estimate / rowHeight(m_place.row));
        qint64 below = shown.pixels - viewportHeight;
        int next = shown.next;
        if (count - next < exact)
            while (next < count && below < exact)
                below += rowHeight(next++);
        if (next < count)
            below = std::max<qint64>(exact, below + qint64(count - next) * estimate);
        value = clampToInt(above);
        maximum = clampToInt(above + below);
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
    const BarAction told = std::exchange(m_barAction, {});
    const int action = told.value == bar->value() ? told.action : QAbstractSlider::SliderNoAction;
    if (bar->isSliderDown()) {
        // A drag: the handle names the place, on the range it was given.
        m_place = placeOfScrollValue(bar->value());
        viewport()->update();
        return;
    }
    // A wheel notch comes as a move of the handle: a move of up to a page is a step, a longer one a jump.
    const bool step = isStep(action) || (action == QAbstractSlider::SliderMove && std::abs(dy) <= bar->pageStep());
    setPlace(step ? movedBy(m_place, -dy) : placeOfScrollValue(bar->value()), true);
}

int ChatTableView::verticalOffset() const { return verticalScrollBar()->value(); }

void ChatTableView::updateGeometries()
{
    if (measureAgainIfChanged())
        m_place = clamped(m_place);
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
    measureAgainIfChanged();
    m_place = clamped(m_place);
    QAbstractItemView::resizeEvent(event);
}

void ChatTableView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        forgetAllHeights();
        m_place = clamped(m_place);
        syncScrollBar();
        viewport()->update();
    }
    QAbstractItemView::changeEvent(event);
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
    // The window may have changed its shape without this view changing its size: the rows are measured again
    // and painted whole.
    if (measureAgainIfChanged()) {
        m_place = clamped(m_place);
        syncScrollBar();
        viewport()->update();
    }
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
        shiftHeights(first, added);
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
        shiftHeights(last + 1, -(last - first + 1));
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
