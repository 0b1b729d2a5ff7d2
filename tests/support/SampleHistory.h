#pragma once
#include <QString>
#include <functional>
#include <utility>

// Writes a fresh history store of `pairs` translated pairs in one transaction, oldest first (a millisecond apart,
// ending a day ago): pair n reads `source` and `translation` with %1 replaced by n. Every third pair was spoken
// in Spanish (es_ES to en_US), the others in English. Returns an empty string, or why the store could not be
// written.
QString writeSampleHistory(int pairs, const QString& source, const QString& translation);
// The same with the texts of pair n given by `texts(n)`.
QString writeSampleHistory(int pairs, const std::function<std::pair<QString, QString>(int)>& texts);
