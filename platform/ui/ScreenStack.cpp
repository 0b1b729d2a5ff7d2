/*
 * Keeps a stack of ViewController screens as children of one widget, each filling the contents
 * rectangle. push slides a new view up from the bottom and hides the covered one once the slide
 * ends. pop removes a screen and every screen above it, shows the one below underneath them, and
 * slides the popped view down before the leaving views are deleted. Each move brackets the
 * affected controllers in begin and end appearance transitions. showEvent and hideEvent do the
 * same for the top screen, tracked by m_shown. Entries are QPointers, so a destroyed controller
 * leaves a null slot.
 */
#include "platform/ui/ScreenStack.h"

#include "platform/ui/ViewController.h"

#include <QPropertyAnimation>
#include <QResizeEvent>

namespace {
// Duration of both the push slide and the pop slide.
constexpr int kSlideMs = 260;

// A screen on its way out takes no more input: a click during its slide goes to the screen coming back, which is
// what the user reaches for, and keys no longer go into a screen that is about to end.
void stopTakingInput(QWidget* view)
{
    // Mouse events pass to the widgets beneath; the flag is not cleared, since pop deletes the
    // view when it finishes.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    QWidget* focus = view->window()->focusWidget();
    // Focus is cleared only when it is in the leaving view or one of its descendants.
    if (focus && (focus == view || view->isAncestorOf(focus)))
        focus->clearFocus();
}
}

ScreenStack::ScreenStack(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("ScreenStack")); }

ScreenStack* ScreenStack::of(const QWidget* view)
{
    // Starts at the view's parent and returns the nearest ScreenStack ancestor, or null.
    for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<ScreenStack*>(w))
            return stack;
    return nullptr;
}

void ScreenStack::setRootViewController(ViewController* controller)
{
    // Only the first call takes effect; a null controller or a controller without a view is
    // ignored.
    if (!controller || !controller->view() || !m_screens.empty())
        return;
    m_screens.emplace_back(controller);
    QWidget* view = controller->view();
    // The first scene's minimum size is the window's: below it the scene's controls would overlap. The scene
    // itself may still give up the strip that a notice takes at the window's top.
    setMinimumSize(view->minimumSize());
    // The constraint now lives on the stack, so the view's own minimum is cleared.
    view->setMinimumSize(0, 0);
    view->setParent(this);
    view->setGeometry(contentsRect());
    view->show();
    // Before the stack is shown, showEvent reports the appearance, so it is reported only once.
    if (m_shown) {
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
}

ViewController* ScreenStack::rootViewController() const
{
    // The root slot can be null if its controller was destroyed.
    return m_screens.empty() ? nullptr : m_screens.front().data();
}

ViewController* ScreenStack::topViewController() const
{
    // Searches from the top down, skipping slots whose controller was destroyed.
    for (auto it = m_screens.rbegin(); it != m_screens.rend(); ++it)
        if (*it)
            return it->data();
    return nullptr;
}

void ScreenStack::push(ViewController* controller, bool animated, std::function<void()> completion)
{
    // Read before appending, so this is the screen that gets covered.
    ViewController* below = topViewController();
    m_screens.emplace_back(controller);
    QWidget* view = controller->view();
    view->setParent(this);
    view->setGeometry(contentsRect());
    view->show();
    // Raised so that the new view draws over the screen below during the slide.
    view->raise();
    if (below)
        below->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    // These guards let the deferred finish notice a controller or the stack destroyed during the
    // slide.
    QPointer<ViewController> belowGuard(below), guard(controller);
    QPointer<ScreenStack> self(this);
    auto finish = [self, belowGuard, guard, completion = std::move(completion)] {
        // The screen below may have come back on top while the slide ran.
        if (belowGuard && self && self->topViewController() != belowGuard) {
            if (belowGuard->view())
                belowGuard->view()->hide();
            belowGuard->endAppearanceTransition();
        }
        if (guard)
            guard->endAppearanceTransition();
        if (completion)
            completion();
    };
    // Without animation, or while the stack is hidden, finish runs at once, before push returns.
    if (!animated || !isVisible()) {
        finish();
        return;
    }
    // The animation is a child of the view, so it goes away with the view.
    auto* slide = new QPropertyAnimation(view, "pos", view);
    slide->setDuration(kSlideMs);
    // Starts one stack height down, out of sight, and rises to the contents rect's top-left.
    slide->setStartValue(QPoint(contentsRect().left(), height()));
    slide->setEndValue(contentsRect().topLeft());
    slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide, &QPropertyAnimation::finished, this, finish);
    // Deleted when it stops; finish is connected with the stack as context, so it does not run if
    // the stack is gone.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void ScreenStack::pop(ViewController* controller, bool animated, std::function<void()> completion)
{
    // A controller that is not in the stack, or is the root, is not popped, but completion still
    // runs.
    auto it = std::find(m_screens.begin(), m_screens.end(), QPointer<ViewController>(controller));
    if (it == m_screens.end() || it == m_screens.begin()) {
        if (completion)
            completion();
        return;
    }
    // The popped screen and everything above it leave together.
    std::vector<QPointer<ViewController>> leaving(it, m_screens.end());
    m_screens.erase(it, m_screens.end());
    ViewController* below = topViewController();
    if (below && below->view()) {
        below->view()->setGeometry(contentsRect());
        below->view()->show();
        // Lowered beneath the leaving screens, so the slide reveals it.
        below->view()->lower();
        below->beginAppearanceTransition(true, animated);
    }
    for (auto& screen : leaving)
        if (screen) {
            screen->beginAppearanceTransition(false, animated);
            if (screen->view())
                stopTakingInput(screen->view());
        }
    QPointer<ViewController> belowGuard(below);
    // Each leaving view is hidden and deleted after its disappearance ends; then the revealed
    // screen's appearance ends.
    auto finish = [leaving, belowGuard, completion = std::move(completion)] {
        for (const auto& screen : leaving)
            if (screen) {
                screen->endAppearanceTransition();
                if (screen->view()) {
                    screen->view()->hide();
                    screen->view()->deleteLater();
                }
            }
        if (belowGuard)
            belowGuard->endAppearanceTransition();
        if (completion)
            completion();
    };
    QWidget* view = controller->view();
    // With no animation, a hidden stack or no view, teardown runs at once.
    if (!animated || !isVisible() || !view) {
        finish();
        return;
    }
    // Only the popped controller's view slides; screens above it are torn down in finish without
    // moving.
    auto* slide = new QPropertyAnimation(view, "pos", view);
    slide->setDuration(kSlideMs);
    slide->setStartValue(view->pos());
    // Slides to x 0, one stack height down.
    slide->setEndValue(QPoint(0, height()));
    slide->setEasingCurve(QEasingCurve::InCubic);
    connect(slide, &QPropertyAnimation::finished, this, finish);
    // Kept when stopped; as a child of the view, the animation goes when deleteLater removes the
    // view.
    slide->start(QAbstractAnimation::KeepWhenStopped);
}

void ScreenStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutScreens();
}

bool ScreenStack::event(QEvent* event)
{
    // A notice's strip at the top moves the screens down.
    if (event->type() == QEvent::ContentsRectChange)
        layOutScreens();
    // A ContentsRectChange, handled above, relays the screens when the margins change without a
    // resize.
    return QWidget::event(event);
}

void ScreenStack::layOutScreens()
{
    // Covered screens are kept in place too, so a revealed screen needs no relayout.
    for (const auto& screen : m_screens)
        if (screen && screen->view())
            screen->view()->setGeometry(contentsRect());
}

void ScreenStack::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show after a hide reports the top screen's appearance.
    if (m_shown)
        return;
    m_shown = true;
    if (ViewController* top = topViewController()) {
        top->beginAppearanceTransition(true, false);
        top->endAppearanceTransition();
    }
}

void ScreenStack::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide, such as a minimised window, does not report the top screen's
    // disappearance; only an explicit hide does.
    if (event->spontaneous() || !m_shown)
        return;
    m_shown = false;
    if (ViewController* top = topViewController()) {
        top->beginAppearanceTransition(false, false);
        top->endAppearanceTransition();
    }
}
