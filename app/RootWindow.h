#pragma once
#include <QWidget>

// The app's window with its first screen, as the main storyboard lays it out.
QWidget* makeRootWindow();
