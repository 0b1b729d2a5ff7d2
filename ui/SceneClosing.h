#pragma once
#include <functional>

class QAbstractButton;
class ViewController;

// Closes a scene that the screen presented, modally or in a popover, then runs `then`.
void closePresentedScene(ViewController* scene, std::function<void()> then = {});

// Wires a presented scene's buttons: "btnClose" closes it, and each button with the dynamic property `property`
// answers with that property's number.
void connectAnswerButtons(ViewController* scene, const char* property, std::function<void(int)> answer);

// The scene's first answer button (one with the dynamic property `property`) that can be pressed: the default
// that Return presses and that has the focus as the scene appears; else its Close button.
QAbstractButton* defaultAnswerButton(const ViewController* scene, const char* property);

// Enables or disables the scene's buttons whose dynamic property `property` holds `code`.
void enableAnswerButtons(ViewController* scene, const char* property, int code, bool enabled);
