// Operations that the screen's set-up, refresh and notices call, whose behaviour belongs to the screen's
// other concerns (languages, rating). Until those are built they do nothing.
#include "ui/KLViewController.h"

void KLViewController::addOneFingerSwipeUpGestureRecognizer() {}
void KLViewController::addOneFingerSwipeDownGestureRecognizer() {}
void KLViewController::segueToLanguageTableView(QObject*) {}
bool KLViewController::hasTheAppBeenUpgraded() { return false; }
void KLViewController::blurredSegueToRatingViewController(QObject*) {}
