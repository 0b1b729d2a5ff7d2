/*
 * Recognises a swipe from the view's own mouse events. An event filter on the view records where
 * and when the press happened. At the release it checks the drag's length, duration and direction
 * against the recognizer's single direction, then runs the action. The filter hands every event to
 * QObject::eventFilter, so the view still receives it.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <QDateTime>
#include <QMouseEvent>

namespace {
// A swipe must travel at least 60 pixels along its direction, and the release must come within 600
// ms of the press.
constexpr int kMinimumDistance = 60;
constexpr qint64 kMaximumDurationMs = 600;
}

SwipeGestureRecognizer::SwipeGestureRecognizer(QWidget* view, Direction direction, std::function<void()> action)
    : QObject(view),
      m_view(view),
      m_direction(direction),
      m_action(std::move(action))
{
    setObjectName(QStringLiteral("SwipeGestureRecognizer"));
    if (view)
        view->installEventFilter(this);
}

void SwipeGestureRecognizer::recognize()
{
    if (m_action)
        m_action();
}

bool SwipeGestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = true;
        m_pressedAt = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        m_pressedAtMs = QDateTime::currentMSecsSinceEpoch();
    } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
        m_pressed = false;
        const QPoint moved = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_pressedAt;
        const bool quick = QDateTime::currentMSecsSinceEpoch() - m_pressedAtMs <= kMaximumDurationMs;
        // Mostly one way means the main axis must exceed twice the other: a drag of (30, 70)
        // counts as vertical, while (50, 70) counts as neither.
        const bool vertical = std::abs(moved.y()) > 2 * std::abs(moved.x());
        const bool horizontal = std::abs(moved.x()) > 2 * std::abs(moved.y());
        bool matches = false;
        switch (m_direction) {
        case Direction::Up:
            matches = vertical && moved.y() <= -kMinimumDistance;
            break;
        case Direction::Down:
            matches = vertical && moved.y() >= kMinimumDistance;
            break;
        case Direction::Left:
            matches = horizontal && moved.x() <= -kMinimumDistance;
            break;
        case Direction::Right:
            matches = horizontal && moved.x() >= kMinimumDistance;
            break;
        }
        if (quick && matches)
            recognize();
    }
    return QObject::eventFilter(watched, event);
}
