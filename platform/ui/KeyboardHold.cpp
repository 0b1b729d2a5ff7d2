#include "platform/ui/KeyboardHold.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {
bool hasKeyboardFocus(const QWidget* view)
{
    // Also in a window that is not active: its focus widget takes the keys once the window is active again.
    return view && !view->isWindow() && view->window()->focusWidget() == view;
}

class Hold : public QObject {
public:
    // When the view takes the focus: when it shows again, or when its scene, once in, gives the focus to one of the
    // view's containers.
    enum class GivenBack { WhenShown, WhenSceneArrives };

    Hold(QWidget* view, GivenBack givenBack) : QObject(view), m_view(view), m_window(view->window())
    {
        view->installEventFilter(this);
        m_window->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this, givenBack](QWidget*, QWidget* now) {
            if (!now || now == m_window || now->window() != m_window)
                return;
            disconnect(qApp, &QApplication::focusChanged, this, nullptr);
            deleteLater();
            // A container takes no focus by a click, so only a scene arriving gives it one: the view takes it on.
            // Any other control is the user's choice: the keyboard is theirs to give.
            if (givenBack == GivenBack::WhenSceneArrives && m_view && now->isAncestorOf(m_view) && m_view->isVisible())
                m_view->setFocus(Qt::OtherFocusReason);
        });
        // The window, not the next control, holds the focus meanwhile.
        m_window->setFocus(Qt::OtherFocusReason);
    }
    ~Hold() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::Show) {
            // Given back unless the window's focus went elsewhere meanwhile; in a window that is not active (an
            // alert over it), the view takes the focus once the window is active again.
            if (m_window && m_window->focusWidget() == m_window)
                m_view->setFocus(Qt::OtherFocusReason);
            deleteLater();
            return false;
        }
        if (watched != m_window || m_forwarding || QApplication::focusWidget() != m_window)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            // Tab still moves the focus on, which ends the hold.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                return false;
            break;
        }
        case QEvent::InputMethod:
            break;
        default:
            return false;
        }
        // Delivered as to the focused view: what the view leaves goes up through its parents to the window.
        m_forwarding = true;
        QCoreApplication::sendEvent(m_view, event);
        m_forwarding = false;
        return true;
    }

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    bool m_forwarding = false;
};
}

namespace KeyboardHold {
void whileHidden(QWidget* view)
{
    // While a hold runs the window has the focus, so a view is never held twice.
    if (view && view->hasFocus() && !view->isWindow())
        new Hold(view, Hold::GivenBack::WhenShown);
}

void handOverAsSceneArrives(QWidget* from, QWidget* to)
{
    if (hasKeyboardFocus(from) && to && !to->isWindow() && to->window() == from->window())
        new Hold(to, Hold::GivenBack::WhenSceneArrives);
}
}
