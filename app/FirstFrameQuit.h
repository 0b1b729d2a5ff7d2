#pragma once

// Quits the application once its first frame has been painted: start-up is measured and tested up to there, and
// shut-down runs as after a normal quit. On the way out it prints "first-frame-ns <monotonic clock> peak-kib
// <peak resident memory>" on standard output, so a parent process can take the time from its own start of it.
void quitAfterFirstFrame();
