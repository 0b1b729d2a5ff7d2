#pragma once
#include <QAbstractItemView>
#include <vector>

// A one-column table of rows of differing heights (chat bubbles) that measures and reads only the rows it shows,
// whatever the model holds. Its place is the row at its top and how far that row is scrolled up; a row's height is
// asked of the delegate when the row is first shown and kept until its text or the view's width changes.
//
// The scroll bar stands on an estimate (the rows so far measured, on average): a small step walks the rows
// exactly, dragging the handle places the row the estimate names at the top, and both ends are exact, so the
// newest row is always reached.
class ChatTableView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit ChatTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

public slots:
    void reset() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void doItemsLayout() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) override;

private:
    // The row at the top of the viewport, scrolled up by `offset` pixels.
    struct Place {
        int row = 0;
        int offset = 0;
        bool operator==(const Place&) const = default;
    };
    int rows() const;
    int rowHeight(int row) const;
    int estimatedRowHeight() const;
    void forgetHeights(int first, int last);
    // The place that shows the last row at the bottom; the top when every row fits.
    Place lastPlace() const;
    // How far the rows from this place reach down the viewport, counted only until they pass `limit` pixels: only
    // the rows that would be shown are measured.
    int reachFrom(Place place, int limit) const;
    Place clamped(Place place) const;
    Place movedBy(Place place, int dy) const;
    Place placeOfScrollValue(int value) const;
    void setPlace(Place place);
    void syncScrollBar();

    mutable std::vector<int> m_heights; // per row, -1 until measured
    mutable qint64 m_measuredSum = 0;
    mutable qint64 m_measuredRows = 0;
    Place m_place;
    int m_measuredWidth = -1;
    bool m_syncingScrollBar = false;
};
