#pragma once
#include <QAbstractItemView>
#include <QSize>
#include <unordered_map>

// A one-column table of rows of differing heights (chat bubbles) that measures and reads only the rows it shows,
// whatever the model holds. Its place is the row at its top and how far that row is scrolled up; a row's height is
// asked of the delegate when the row is first shown and kept until its text changes or something the delegate
// measures with does: the row width, the window's shape (a bubble's inset follows it) or the font.
//
// The scroll bar stands on an estimate, the rows measured so far on average: a jump of the handle (a drag, a middle
// click, "Scroll here") places the row the estimate names at the top, whatever the distance. Small steps (wheel
// notches, arrows, pages) walk the rows exactly from where they are, so every row is passed through. Within a page
// of either end the value counts the rows' real pixels, so both ends are exact and steps reach them.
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
    void changeEvent(QEvent* event) override;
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
    // How far the rows from a place reach down the viewport (pixels), and the first row not counted.
    struct Reach {
        qint64 pixels = 0;
        int next = 0;
    };
    // What the heights were measured with; a change of any part measures them again.
    struct MeasureBasis {
        int rowWidth = -1;
        QSize window;
        bool operator==(const MeasureBasis&) const = default;
    };
    int rows() const;
    int rowHeight(int row) const;
    int estimatedRowHeight() const;
    void forgetHeights(int first, int last);
    void forgetAllHeights();
    // Rows from `from` on moved by `by` (rows came in or went out before them).
    void shiftHeights(int from, int by);
    // Heights far from the place, let go when many are kept.
    void forgetFarHeights() const;
    MeasureBasis currentBasis() const;
    // Forgets every height when what they were measured with changed; true when it did.
    bool measureAgainIfChanged();
    // Pixels a step may move at once: the value counts real pixels this far from either end.
    int exactReach() const;
    // The place that shows the last row at the bottom; the top when every row fits.
    Place lastPlace() const;
    // The rows from this place, counted only until they pass `limit` pixels: only those shown are measured.
    Reach reachFrom(Place place, qint64 limit) const;
    Place clamped(Place place) const;
    Place movedBy(Place place, int dy) const;
    Place placeOfScrollValue(int value) const;
    void setPlace(Place place, bool syncEvenIfSame = false);
    void syncScrollBar();

    mutable std::unordered_map<int, int> m_heights; // measured rows only
    mutable qint64 m_measuredSum = 0;
    MeasureBasis m_basis;
    Place m_place;
    // The row height the scroll bar's value stands on, fixed at each sync so that a drag maps steadily.
    int m_scaleEstimate = 0;
    // What the scroll bar was last told to do, and the value it was to go to.
    struct BarAction {
        int action = QAbstractSlider::SliderNoAction;
        int value = 0;
    };
    BarAction m_barAction;
    bool m_syncingScrollBar = false;
};
