/*
 * Only the end rectangle comes from the input method; a null one leaves it empty, with the default
 * timing.
 */
#include "platform/ui/KeyboardNotification.h"

#include <QInputMethod>

KeyboardNotification KeyboardNotification::fromInputMethod(const QInputMethod* inputMethod)
{
    KeyboardNotification notification;
    if (inputMethod)
        notification.endFrame = inputMethod->keyboardRectangle();
    return notification;
}
