// Operations that the screen's set-up, refresh and notices call, whose behaviour belongs to the screen's
// other concerns (languages, listening, speaking). Until those are built they do nothing.
#include "ui/KLViewController.h"

void KLViewController::addOneFingerSwipeUpGestureRecognizer() {}
void KLViewController::addOneFingerSwipeDownGestureRecognizer() {}
void KLViewController::segueToLanguageTableView(QObject*) {}
void KLViewController::speak(QObject*) {}

void KLViewController::recognizer(KLRecognizer*, const std::optional<QString>&) {}
void KLViewController::recognizer(KLRecognizer*, const SpeechError&, const std::optional<QString>&) {}
