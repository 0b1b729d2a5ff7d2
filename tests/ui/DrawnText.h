#pragma once
// What a widget puts on the screen, as its paint engine receives it: the characters of every run of text drawn
// and the size of every image drawn. Rich text shows in it as the words without their tags, and its images as
// images; plain text shows every character, tags included.
#include <QList>
#include <QRegion>
#include <QSize>
#include <QString>

class QWidget;

struct DrawnText {
    QString text; // the runs in the order drawn, joined without separators
    QList<QSize> images;

    // The widget and its children, or only the part of the widget in `region` (a row of a list's viewport).
    static DrawnText of(QWidget* widget, const QRegion& region = {});
    // What both drew, this first.
    DrawnText& operator+=(const DrawnText& other)
    {
        text += other.text;
        images += other.images;
        return *this;
    }
};
