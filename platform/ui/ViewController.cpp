#include "platform/ui/ViewController.h"

#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScreenStack.h"
#include "platform/ui/Storyboard.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {
// Escape and Return that reached a scene's root because no control took them.
class SceneKeys : public QObject {
public:
    explicit SceneKeys(ViewController* scene) : QObject(scene), m_scene(scene) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* root = m_scene->view();
        if (event->type() != QEvent::KeyPress || watched != root)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        bool handled = false;
        if (key->key() == Qt::Key_Escape) {
            handled = m_scene->cancelByKey();
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A focused button is the default, as in a dialog; a check box is not pressed by Return.
            QWidget* focus = root->window()->focusWidget();
            auto* button = qobject_cast<QAbstractButton*>(focus);
            const bool pressable = qobject_cast<QPushButton*>(focus) || qobject_cast<QToolButton*>(focus);
            if (button && pressable && root->isAncestorOf(button) && button->isEnabled()) {
                button->click();
                handled = true;
            } else {
                handled = m_scene->performDefaultByKey();
            }
        }
        // Accepted, so that the key goes no further up the window.
        if (handled)
            key->accept();
        return handled;
    }

private:
    ViewController* m_scene;
};

// A click on a button leaves the keyboard focus where it was (in the text being typed, say), as on the tool bars of
// desktop editors; Tab still reaches every button. Buttons that take no focus at all stay so.
void buttonsTakeFocusByTabOnly(QWidget* root)
{
    if (!root)
        return;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->focusPolicy() & Qt::ClickFocus)
            button->setFocusPolicy(Qt::TabFocus);
}
}

ViewController::ViewController(QObject* parent) : QObject(parent) {}

ViewController::~ViewController() = default;

void ViewController::setView(QWidget* view)
{
    if (m_view || !view)
        return;
    m_view = view;
    setParent(view);
    view->installEventFilter(new SceneKeys(this));
    awakeFromNib();
    buttonsTakeFocusByTabOnly(view);
}

void ViewController::loadViewIfNeeded()
{
    if (m_loaded || !m_view)
        return;
    m_loaded = true;
    viewDidLoad();
    // Buttons the scene made in code, at its load or since.
    buttonsTakeFocusByTabOnly(m_view);
}

void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}
void ViewController::prepareForSegue(StoryboardSegue&, QObject*) {}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // A reversal while the opposite transition still runs: that one ends first.
    if (m_transition != 0 && m_transition != (appearing ? 1 : -1))
        endAppearanceTransition();
    if (appearing == m_visible || m_transition == (appearing ? 1 : -1))
        return;
    if (appearing)
        loadViewIfNeeded();
    else if (holdsFocus())
        m_focusWhenDisappearing = m_view->window()->focusWidget();
    m_transition = appearing ? 1 : -1;
    m_transitionAnimated = animated;
    if (appearing) {
        viewWillAppear(animated);
        buttonsTakeFocusByTabOnly(m_view);
    } else {
        viewWillDisappear(animated);
    }
}

void ViewController::endAppearanceTransition()
{
    const int transition = m_transition;
    m_transition = 0;
    if (transition == 1) {
        m_visible = true;
        const QPointer<QWidget> focusBefore = m_view ? m_view->window()->focusWidget() : nullptr;
        viewDidAppear(m_transitionAnimated);
        // A scene that put the focus somewhere itself keeps it there.
        const bool focusChosen = m_view && m_view->window()->focusWidget() != focusBefore && holdsFocus();
        if (!focusChosen)
            takeFocus();
    } else if (transition == -1) {
        m_visible = false;
        viewDidDisappear(m_transitionAnimated);
    }
}

bool ViewController::holdsFocus() const
{
    QWidget* focus = m_view ? m_view->window()->focusWidget() : nullptr;
    return focus && (focus == m_view || m_view->isAncestorOf(focus));
}

void ViewController::takeFocus()
{
    if (!m_view || !m_view->isVisible())
        return;
    // The control that had the focus before another scene covered this one, while the user can still reach it.
    QWidget* target = m_focusWhenDisappearing;
    m_focusWhenDisappearing = nullptr;
    if (!target || !target->isVisible() || !target->isEnabled() || !m_view->isAncestorOf(target))
        target = preferredFocusWidget();
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

ViewController* ViewController::performSegueWithIdentifier(const QString& identifier, QObject* sender)
{
    if (!m_storyboard) {
        qCWarning(lcUi) << "segue" << identifier << "from a screen without a storyboard";
        return nullptr;
    }
    StoryboardSegue segue = m_storyboard->segue(identifier);
    if (segue.identifier.isEmpty()) {
        qCWarning(lcUi) << "storyboard has no segue" << identifier;
        return nullptr;
    }
    ViewController* destination = m_storyboard->instantiateViewControllerWithIdentifier(segue.destinationScene);
    if (!destination)
        return nullptr;
    segue.source = this;
    segue.destination = destination;
    const bool popover = segue.kind == QLatin1String("popover") && Device::isPad();
    if (popover) {
        auto* anchor = qobject_cast<QWidget*>(sender);
        segue.popoverController = Popover::make(destination, anchor ? anchor : m_view.data());
    }
    prepareForSegue(segue, sender);
    if (popover) {
        // Presented like a modal screen, so that either side can dismiss it.
        m_presented = destination;
        destination->m_presenting = this;
        if (segue.popoverController)
            segue.popoverController->presentMade();
    } else {
        presentViewController(destination, true);
    }
    return destination;
}

void ViewController::presentViewController(ViewController* controller, bool animated, std::function<void()> completion)
{
    if (!controller || !controller->view() || controller == this)
        return;
    m_presented = controller;
    controller->m_presenting = this;
    if (ScreenStack* stack = ScreenStack::of(m_view)) {
        stack->push(controller, animated, std::move(completion));
        return;
    }
    // A screen outside any stack (shown on its own) presents in a window of its own.
    auto* stack = new ScreenStack();
    stack->setAttribute(Qt::WA_DeleteOnClose);
    stack->resize(m_view ? m_view->window()->size() : QSize(480, 640));
    stack->setRootViewController(controller);
    stack->show();
    if (completion)
        completion();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    ViewController* target = m_presented ? m_presented.data() : (m_presenting ? this : nullptr);
    if (!target || !target->view()) {
        if (completion)
            completion();
        return;
    }
    ViewController* presenter = target->m_presenting;
    if (presenter)
        presenter->m_presented = nullptr;
    if (Popover* popover = Popover::of(target->view())) {
        popover->dismiss();
        if (completion)
            completion();
        return;
    }
    ScreenStack* stack = ScreenStack::of(target->view());
    if (stack && stack->rootViewController() != target) {
        stack->pop(target, animated, std::move(completion));
        return;
    }
    if (stack)
        stack->close();
    if (completion)
        completion();
}
