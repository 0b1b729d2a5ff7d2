/*
 * Closes scenes shown modally or in a popover and wires their buttons through a dynamic property,
 * so each button answers with that property's integer. Buttons named btnClose close the scene
 * instead of answering. Each connection uses the scene as its context, so it goes when the scene
 * is destroyed.
 */
#include "ui/SceneClosing.h"

#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"

#include <QAbstractButton>

void closePresentedScene(ViewController* scene, std::function<void()> then)
{
    // With no scene there is nothing to close, but `then` still runs so callers can rely on it.
    if (!scene) {
        if (then)
            then();
        return;
    }
    // A popover is dismissed directly, and `then` runs as soon as dismiss returns.
    if (Popover* popover = Popover::of(scene->view())) {
        popover->dismiss();
        if (then)
            then();
        return;
    }
    scene->dismissViewControllerAnimated(true, std::move(then));
}

void connectAnswerButtons(ViewController* scene, const char* property, std::function<void(int)> answer)
{
    if (!scene || !scene->view())
        return;
    for (QAbstractButton* button : scene->view()->findChildren<QAbstractButton*>()) {
        if (button->objectName() == QLatin1String("btnClose")) {
            QObject::connect(button, &QAbstractButton::clicked, scene, [scene] { closePresentedScene(scene); });
            continue;
        }
        const QVariant value = button->property(property);
        // The number is read at wiring time, so a later change of the property does not change the
        // answer.
        if (value.isValid())
            QObject::connect(button, &QAbstractButton::clicked, scene,
                             [answer, number = value.toInt()] { answer(number); });
    }
}

void enableAnswerButtons(ViewController* scene, const char* property, int code, bool enabled)
{
    if (!scene || !scene->view())
        return;
    for (QAbstractButton* button : scene->view()->findChildren<QAbstractButton*>()) {
        const QVariant value = button->property(property);
        if (value.isValid() && value.toInt() == code)
            button->setEnabled(enabled);
    }
}

QAbstractButton* defaultAnswerButton(const ViewController* scene, const char* property)
{
    if (!scene || !scene->view())
        return nullptr;
    QAbstractButton* close = nullptr;
    // In the order of the focus chain, which is the order the buttons are laid out in.
    for (QWidget* w = scene->view()->nextInFocusChain(); w && w != scene->view(); w = w->nextInFocusChain()) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        // The focus chain can leave the scene's view, so only enabled buttons inside the scene and
        // visible in it count.
        if (!button || !scene->view()->isAncestorOf(button) || !button->isVisibleTo(scene->view())
            || !button->isEnabled())
            continue;
        // An answer button wins at once. The first Close button met is kept only as the fallback.
        if (button->property(property).isValid())
            return button;
        if (!close && button->objectName() == QLatin1String("btnClose"))
            close = button;
    }
    return close;
}
