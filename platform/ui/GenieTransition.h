#pragma once
#include <QRect>
#include <functional>

class QWidget;

// The genie transition: a view sucked into a rectangle, or blown out of one, through one of the rectangle's
// edges. Rectangles are in the coordinates of the view's parent. While the transition runs the view is hidden
// and a snapshot of it is drawn; at the end the view has the visibility it had before, then `completion` runs.
// A view without a parent (or with nothing to draw) still waits out the duration before the completion.
namespace GenieTransition {
enum Edge { Top = 0, Left = 1, Bottom = 2, Right = 3 };

void shrink(QWidget* view, double seconds, const QRect& destination, int edge, std::function<void()> completion = {});
void expand(QWidget* view, double seconds, const QRect& start, int edge, std::function<void()> completion = {});
// Whether a genie transition is drawing the view now.
bool isRunning(const QWidget* view);
}
