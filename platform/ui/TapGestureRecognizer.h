#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

// One tap (press and release close together) on a view calls the action; the view still gets the click.
class TapGestureRecognizer : public QObject {
    Q_OBJECT
public:
    TapGestureRecognizer(QWidget* view, std::function<void()> action);
    QWidget* view() const { return m_view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_view;
    std::function<void()> m_action;
    QPoint m_pressedAt;
    bool m_pressed = false;
};
