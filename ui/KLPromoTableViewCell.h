#pragma once
#include <QLabel>
#include <QPointer>
#include <QWidget>

// A promoted app in a promotion list: its icon and name. Its outlets are its children of those names.
class KLPromoTableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit KLPromoTableViewCell(QWidget* parent = nullptr);
    // Connects the outlets to the children the scene gave the cell.
    void awakeFromNib();

    QLabel* imgIcon() const { return m_imgIcon; }
    void setImgIcon(QLabel* value) { m_imgIcon = value; }
    QLabel* lblAppName() const { return m_lblAppName; }
    void setLblAppName(QLabel* value) { m_lblAppName = value; }

private:
    QPointer<QLabel> m_imgIcon;
    QPointer<QLabel> m_lblAppName;
};
