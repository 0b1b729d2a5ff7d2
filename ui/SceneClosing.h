#pragma once
#include <functional>

class ViewController;

// Closes a scene that the screen presented, modally or in a popover, then runs `then`.
void closePresentedScene(ViewController* scene, std::function<void()> then = {});

// Wires a presented scene's buttons: "btnClose" closes it, and each button with the dynamic property `property`
// answers with that property's number.
void connectAnswerButtons(ViewController* scene, const char* property, std::function<void(int)> answer);

// Enables or disables the scene's buttons whose dynamic property `property` holds `code`.
void enableAnswerButtons(ViewController* scene, const char* property, int code, bool enabled);
