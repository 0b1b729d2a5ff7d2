#pragma once

class QWidget;

// A text view that a transition hides for a moment keeps the keyboard. Hiding the focused view would hand the focus
// to the next control of the window, where what the user types on presses buttons or is lost; instead the window
// holds the focus, the keys typed meanwhile go into the view, and the view takes the focus back when it shows again.
namespace KeyboardHold {
// Call before hiding `view`; nothing happens unless it has the keyboard focus. The hold ends when `view` shows
// again, when the user puts the focus on another control of the window, or when `view` goes.
void whileHidden(QWidget* view);

// Call once a scene holding the text view `to` has begun to come in over the text view `from`; nothing happens unless
// `from` has the keyboard focus. The window holds the focus while the scene comes in, the keys typed meanwhile go
// into `to`, and `to` takes the focus when the arrived scene puts it on its root (a scene that picks a control itself
// keeps its pick). The hold ends as whileHidden's does.
void handOverAsSceneArrives(QWidget* from, QWidget* to);
}
