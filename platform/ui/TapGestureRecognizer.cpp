/*
 * Runs an action on a tap: a press, then a release less than 8 pixels away in Manhattan distance.
 * The events are watched on the view, or on its viewport when the view is a scroll area, and still
 * pass on to the view.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>

TapGestureRecognizer::TapGestureRecognizer(QWidget* view, std::function<void()> action)
    : QObject(view),
      m_view(view),
      m_action(std::move(action))
{
    // A text view takes its clicks on its viewport.
    auto* area = qobject_cast<QAbstractScrollArea*>(view);
    (area ? area->viewport() : view)->installEventFilter(this);
}

bool TapGestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = true;
        m_pressedAt = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
        m_pressed = false;
        const QPoint moved = static_cast<QMouseEvent*>(event)->position().toPoint() - m_pressedAt;
        // A drag of (5, 3) sums to 8, so it is not a tap.
        if (moved.manhattanLength() < 8 && m_action)
            m_action();
    }
    return QObject::eventFilter(watched, event);
}
