#pragma once
#include <QEasingCurve>
#include <QRectF>

class QInputMethod;

// What a screen learns when the on-screen keyboard comes or goes: where it ends (in the window's coordinates)
// and how its movement is timed. Built from Qt's input method, which a virtual keyboard drives; the input
// method gives no timing, so the keyboard's movement takes the platform's usual quarter second, eased.
struct KeyboardNotification {
    QRectF endFrame;
    double duration = 0.25;
    QEasingCurve curve = QEasingCurve::InOutQuad;

    static KeyboardNotification fromInputMethod(const QInputMethod* inputMethod);
};
