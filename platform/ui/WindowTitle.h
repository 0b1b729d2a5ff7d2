#pragma once
#include <QString>

// Titles that go to the window system from outside the program: the app's name from the string table, an alert's
// title, a print job's name. The X server refuses a property longer than its largest request and ends the
// connection, the app with it; no window manager shows more than a line anyway.
namespace WindowTitle {
// The most UTF-16 units a title keeps, the ellipsis included.
constexpr qsizetype kLongest = 1000;
// `title` as it is when it is at most kLongest units long; else as much of it as fits, cut where a character ends,
// followed by "…".
QString fitted(const QString& title);
}
