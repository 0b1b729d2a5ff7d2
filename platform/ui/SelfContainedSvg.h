#pragma once
#include <QByteArray>
#include <QString>

// An SVG document as the app draws it: by itself alone. Qt Svg reads the file an <image> links to, and the style
// sheet an xml-stylesheet instruction names, whatever they are: a FIFO that blocks the start, a device without end,
// a picture of any size. Here every link but an inline data: image or a reference to a part of the same document
// is dropped, and so is every processing instruction, before the renderer sees the document. The document is read
// as Qt Svg reads it (without namespace processing, entities expanded), so what is dropped is what it would follow.
namespace SelfContainedSvg {

struct Result {
    QByteArray svg;  // the document without its links to other files; empty when it is not well-formed
    int dropped = 0; // links and instructions left out
    QString error;   // why it is not well-formed
};

Result make(const QByteArray& svg);

}
