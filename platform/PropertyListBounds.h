#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The bounds that keep the reading of a property list short: its nesting no deeper than kMaxDepth, no more than
// kMaxNodes objects (values and keys), kMaxPayloadBytes of strings and data, and no file larger than kMaxFileBytes
// with everything counted (comments, blanks and markup too), refused before it is read. A binary list is checked
// before it is parsed, its shared objects counted as often as they are referenced (the parser expands each
// reference); the XML reader keeps to them as it reads. Bundle resources lie far inside these bounds; a resource
// folder of the user's own may not. Beyond the bounds, a binary list with a NUL inside a string or key is refused
// too: the parser would abort on it.
namespace PropertyListBounds {
constexpr int kMaxDepth = 256;
constexpr qint64 kMaxNodes = 200000;
constexpr qint64 kMaxPayloadBytes = 32 * 1024 * 1024;
constexpr qint64 kMaxFileBytes = kMaxPayloadBytes;

// Why a binary list may not be parsed, or nullopt when it may.
std::optional<QString> checkBinary(const QByteArray& data);
}
