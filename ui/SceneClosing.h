#pragma once
#include <functional>

class ViewController;

// Closes a scene that the screen presented, modally or in a popover, then runs `then`.
void closePresentedScene(ViewController* scene, std::function<void()> then = {});
