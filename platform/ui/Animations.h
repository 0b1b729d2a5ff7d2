#pragma once
#include <functional>

class QWidget;

// View animations: a view's alpha (through an opacity effect), fades, and the cross-dissolve of a change.
namespace Animations {
double alpha(const QWidget* view); // 1.0 for a view never faded
void setAlpha(QWidget* view, double alpha);
// Animates the alpha from `from` to `to`; the view stays able to take input while it runs.
void fade(QWidget* view, double from, double to, double seconds);
// Applies `change` at once and dissolves the old look of what it changed in `view` into the new one over
// `seconds`; the old look rides on the innermost widget that holds the change.
void crossDissolve(QWidget* view, double seconds, const std::function<void()>& change);
}
