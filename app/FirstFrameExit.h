#pragma once

class QWidget;

// Start-up measuring: once `window` has painted its first frame, prints "first-frame-ns <steady clock> peak-kib
// <peak resident memory>" on standard output and quits the event loop. The clock is the system's monotonic one, so a parent process can
// take the time from its own start of the child.
void exitAtFirstFrame(QWidget* window);
