#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Checks, before a property list is parsed, that reading it stays bounded: its nesting no deeper than
// kMaxDepth, and for a binary list (whose objects may be shared by many references, each expanded on reading)
// no more than kMaxNodes objects and kMaxPayloadBytes of strings and data once expanded. Bundle resources lie far
// inside these bounds; a resource folder of the user's own may not. Beyond the bounds, what the reader of the
// lists would misread or abort on is refused too: an XML list that is not well-formed or whose document type
// declares anything, a binary list with a NUL inside a string or key.
namespace PropertyListBounds {
constexpr int kMaxDepth = 256;
constexpr qint64 kMaxNodes = 200000;
constexpr qint64 kMaxPayloadBytes = 32 * 1024 * 1024;

// Why the data may not be read, or nullopt when it may.
std::optional<QString> checkXml(const QByteArray& data);
std::optional<QString> checkBinary(const QByteArray& data);
}
