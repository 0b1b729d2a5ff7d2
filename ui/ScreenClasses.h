#pragma once

class Storyboard;

// Teaches the storyboard the screen classes its scenes name.
void registerScreenClasses();
// The main storyboard: the one that the configuration value ShortAppID names.
Storyboard* mainStoryboard();
