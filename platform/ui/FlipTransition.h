#pragma once
#include <functional>

class QWidget;

// A view transition that turns a container over like a card about its horizontal axis: the old look turns
// away and the new look, made by `animations` at once, turns in. Flip from top: the top edge comes towards
// the viewer; flip from bottom: the bottom edge does. `completion` runs when the turn ends.
namespace FlipTransition {
enum class Option { FlipFromTop, FlipFromBottom };

void transition(QWidget* container, double seconds, Option option, const std::function<void()>& animations,
                std::function<void()> completion = {});
}
