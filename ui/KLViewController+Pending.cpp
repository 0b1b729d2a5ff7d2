// Operations that the screen's set-up, refresh, notices and text actions call, whose behaviour belongs to the
// screen's other concerns (sharing, rating). Until those are built they do nothing.
#include "ui/KLViewController.h"

bool KLViewController::hasTheAppBeenUpgraded() { return false; }
void KLViewController::blurredSegueToRatingViewController(QObject*) {}

void KLViewController::shareOnSMS(QObject*) {}
void KLViewController::shareOnEmail(QObject*) {}
void KLViewController::shareOnWhatsApp(QObject*) {}
void KLViewController::shareOnTwitter(QObject*) {}
