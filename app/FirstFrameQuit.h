#pragma once

// Quits the application once its first frame has been painted: start-up is measured and tested up to there, and
// shut-down runs as after a normal quit.
void quitAfterFirstFrame();
