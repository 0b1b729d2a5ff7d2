#pragma once

// Teaches the storyboard the screen classes its scenes name.
void registerScreenClasses();
