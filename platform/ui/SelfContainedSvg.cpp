/*
 * Copies an SVG document token by token from a reader to a writer. Along the way it leaves out
 * every link that points outside the document, every image element whose link does, and every
 * processing instruction, counting each omission in dropped. On a parse error the output is
 * cleared, and error holds the reader's message and line.
 */
#include "platform/ui/SelfContainedSvg.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace SelfContainedSvg {
namespace {

// Matches a plain href and any prefixed form such as xlink:href, since namespace processing is
// off.
bool isLink(QStringView attribute) { return attribute == u"href" || attribute.endsWith(u":href"); }

// An inline image, or (outside an <image>, which takes any other value for a file name) a part of this document.
bool staysInside(QStringView value, bool inImage)
{
    const QStringView link = value.trimmed();
    // A data: URL stays anywhere; a #fragment stays only outside an image element.
    return link.startsWith(u"data:", Qt::CaseInsensitive) || (!inImage && link.startsWith(u'#'));
}

} // namespace

Result make(const QByteArray& svg)
{
    Result result;
    QXmlStreamReader in(svg);
    // Off, so qualified names such as xlink:href are seen as written.
    in.setNamespaceProcessing(false);
    QXmlStreamWriter out(&result.svg);
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartDocument:
            out.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            out.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement: {
            const bool inImage = in.name() == u"image";
            const QXmlStreamAttributes attributes = in.attributes();
            // An image without its picture would draw nothing, and have the renderer complain of it.
            if (inImage && std::any_of(attributes.begin(), attributes.end(), [](const QXmlStreamAttribute& a) {
                    return isLink(a.qualifiedName()) && !staysInside(a.value(), true);
                })) {
                // The whole image element is counted once, however many bad links it has.
                ++result.dropped;
                // Consumes everything up to the matching end element, so no end element is written
                // for the skipped start.
                in.skipCurrentElement();
                break;
            }
            out.writeStartElement(in.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : attributes) {
                // Outside an image element, only the link attribute is dropped and the element
                // stays.
                if (isLink(attribute.qualifiedName()) && !staysInside(attribute.value(), inImage)) {
                    ++result.dropped;
                    continue;
                }
                out.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            out.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // CDATA sections stay CDATA in the copy.
            if (in.isCDATA())
                out.writeCDATA(in.text().toString());
            else
                out.writeCharacters(in.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            // Instructions such as xml-stylesheet are counted and not copied.
            ++result.dropped;
            break;
        default: // the document type (its entities are expanded already), comments
            break;
        }
    }
    if (in.hasError()) {
        result.error = QStringLiteral("%1 (line %2)").arg(in.errorString()).arg(in.lineNumber());
        // Clears the partial copy, so no half-written document is returned.
        result.svg.clear();
    }
    return result;
}

}
