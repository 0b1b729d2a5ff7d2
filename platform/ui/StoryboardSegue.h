#pragma once
#include <QPointer>
#include <QString>

class Popover;
class ViewController;

// One transition between two scenes, handed to the source's prepareForSegue() before the destination shows.
struct StoryboardSegue {
    QString identifier;
    QPointer<ViewController> source;
    QPointer<ViewController> destination;
    // "modal" covers the source's screen; "popover" floats by the sender on a pad and is modal on a phone.
    QString kind;
    // The scene the destination is made from.
    QString destinationScene;
    // A popover segue on a pad: the popover that will show the destination (not shown yet while preparing).
    QPointer<Popover> popoverController;
};
