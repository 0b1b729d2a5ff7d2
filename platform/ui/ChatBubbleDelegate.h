#pragma once
#include <QStyledItemDelegate>
#include <functional>

// Draws the rows of a list view as chat bubbles: the text in the system font of 14 points, wrapped in the row's
// width less the minimum inset less 30; author type 0 against the right edge, 1 against the left; bubble
// colour 1 or 2. A row is as high as its text plus 15.
class ChatBubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role { AuthorTypeRole = Qt::UserRole + 1, BubbleColorRole };
    // `minimumInset` answers the inset for the rows (asked at each layout).
    explicit ChatBubbleDelegate(std::function<int()> minimumInset, QObject* parent = nullptr);

    // The text's wrapped height in a row of that width, plus 15.
    int rowHeight(const QString& text, int rowWidth) const;
    int minimumInset() const { return m_minimumInset ? m_minimumInset() : 50; }
    static QFont bubbleFont();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int textWidth(int rowWidth) const;
    std::function<int()> m_minimumInset;
};
