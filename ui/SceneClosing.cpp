#include "ui/SceneClosing.h"

#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"

#include <QAbstractButton>

void closePresentedScene(ViewController* scene, std::function<void()> then)
{
    if (!scene) {
        if (then)
            then();
        return;
    }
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
