#pragma once
#include <QString>

// Text from outside as well-formed UTF-16. A JSON reply may escape one half of a surrogate pair on its own
// ("\ud800"), and the JSON reader keeps it: such a unit shows as a box, is copied as "?", and SQLite pairs it with
// its neighbour when it stores the text, so a character next to it is lost.
namespace LoneSurrogates {
// `text` with every surrogate that is not half of a high-low pair replaced by U+FFFD; pairs stay. Works in place:
// a text without a lone surrogate is handed back as it came, unshared and uncopied.
QString replace(QString text);
}
