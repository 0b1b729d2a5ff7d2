#include "ui/SceneClosing.h"

#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"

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
