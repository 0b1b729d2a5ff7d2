#pragma once
// Put before every source of the tests and benchmarks by the build: a failed comparison of texts shows the texts,
// not the bytes of a QString.
#include <QString>
#include <iosfwd>

// The text in quotes as UTF-8; a lone half of a surrogate pair, which UTF-8 cannot carry, as \uXXXX.
void PrintTo(const QString& text, std::ostream* out);
