#pragma once
#include <QLabel>
#include <QPointer>
#include <QWidget>

// A history row of a scene: the flags and texts of one pair. Its outlets are its children of those names.
class KLNodeCell : public QWidget {
    Q_OBJECT
public:
    explicit KLNodeCell(QWidget* parent = nullptr);
    // Connects the outlets to the children the scene gave the cell.
    void awakeFromNib();

    QLabel* imgL1Flag() const { return m_imgL1Flag; }
    void setImgL1Flag(QLabel* value) { m_imgL1Flag = value; }
    QLabel* imgL2Flag() const { return m_imgL2Flag; }
    void setImgL2Flag(QLabel* value) { m_imgL2Flag = value; }
    QLabel* lblText1() const { return m_lblText1; }
    void setLblText1(QLabel* value) { m_lblText1 = value; }
    QLabel* lblText2() const { return m_lblText2; }
    void setLblText2(QLabel* value) { m_lblText2 = value; }

private:
    QPointer<QLabel> m_imgL1Flag;
    QPointer<QLabel> m_imgL2Flag;
    QPointer<QLabel> m_lblText1;
    QPointer<QLabel> m_lblText2;
};
