#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

// A one-finger swipe on a view in one direction (a press, a quick drag mostly that way, a release) calls the
// action. The view still gets its mouse events.
class SwipeGestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum class Direction { Up, Down, Left, Right };
    SwipeGestureRecognizer(QWidget* view, Direction direction, std::function<void()> action);
    Direction direction() const { return m_direction; }
    // Runs the action as a recognised swipe does.
    void recognize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_view;
    Direction m_direction;
    std::function<void()> m_action;
    QPoint m_pressedAt;
    qint64 m_pressedAtMs = 0;
    bool m_pressed = false;
};
