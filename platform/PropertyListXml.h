#pragma once
#include "platform/PropertyList.h"

#include <QByteArray>

// Reads an XML property list with Qt's XML reader, straight into Qt values, in one pass that also keeps the
// reading bounded (PropertyListBounds): no nesting deeper than kMaxDepth, no more than kMaxNodes values and keys,
// no more than kMaxPayloadBytes of text and data. Nothing is read twice, so what is measured is what is read.
// The vocabulary: plist (optional, around the root), dict with key, array, string, integer (decimal or 0x hex),
// real, true, false, date (ISO 8601) and data (base64). Character references and the five predefined entities
// are resolved; a document type may name a definition but declare nothing, and any other entity is refused.
namespace PropertyListXml {
// Bytes decoded as the document declares, UTF-8 when it declares nothing.
PropertyList::Result read(const QByteArray& data);
// Text already decoded (from UTF-16 or UTF-32): read as it stands, whatever encoding its prolog names.
PropertyList::Result read(const QString& text);
}
