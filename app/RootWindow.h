#pragma once
#include <QWidget>

// The app's window with its first screen, as the main storyboard lays it out.
QWidget* makeRootWindow();

// Shows, as alerts over the window, every problem the lower layers post for the user: those already waiting
// once the event loop runs, and each later one as it comes.
void showUserNotices(QWidget* window);
