#pragma once
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

// A sheet of buttons over a view: one is pressed or the sheet is cancelled (a click outside, Escape), and it
// goes away. It tells what happened after it has gone and then deletes itself. Arrows move between its buttons.
class ActionSheet : public QFrame {
    Q_OBJECT
public:
    explicit ActionSheet(QWidget* parent);

    // The index of the new button, from 0 in the order of adding.
    int addButtonWithTitle(const QString& title);
    QStringList buttonTitles() const { return m_titles; }
    QString buttonTitleAtIndex(int index) const { return m_titles.value(index); }
    QList<QPushButton*> buttons() const;
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    void setDestructiveButtonIndex(int index) { m_destructiveIndex = index; }
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index) { m_cancelIndex = index; }
    int tag() const;
    void setTag(int tag);

    // Shows the sheet by `anchor` (or at the foot of `view` without one); willPresent comes just before.
    void showInView(QWidget* view, QWidget* anchor = nullptr);
    void dismissWithClickedButtonIndex(int index);

    // The sheet that is showing now, or null.
    static ActionSheet* current();

signals:
    void willPresent(ActionSheet* sheet);
    void clickedButtonAtIndex(ActionSheet* sheet, int index);
    void didDismissWithButtonIndex(ActionSheet* sheet, int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();

    QStringList m_titles;
    QList<QPointer<QPushButton>> m_buttons;
    int m_destructiveIndex = -1;
    int m_cancelIndex = -1;
    int m_chosen = -1;
    bool m_ended = false;
};
