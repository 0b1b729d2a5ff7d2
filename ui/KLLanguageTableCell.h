#pragma once
#include <QColor>
#include <QStyledItemDelegate>

// One row of the language picker: the flag, the name and, at the right, the mark of the picked language
// (or the voice mark of a language that can be spoken, where the edition shows it). Header rows show their
// section's title. In the edition that colours the picked row, that row has white text on the picker colour.
class KLLanguageTableCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KLLanguageTableCell(QObject* parent = nullptr);

    void setShowsVoiceMark(bool shows) { m_showsVoiceMark = shows; }
    void setMarkedRowColor(const QColor& color) { m_markedRowColor = color; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_showsVoiceMark = false;
    QColor m_markedRowColor; // invalid: the picked row carries a check mark instead
};
