/*
 * Reads an XML property list in one streaming pass and builds a tree of Qt values from it. Reader
 * drives QXmlStreamReader. startElement checks depth, node count and where each element may stand,
 * then either pushes a dict or array onto a stack of open Containers or marks a scalar whose text
 * gathers in m_text. endElement counts and converts that text with scalarFrom and hands the value
 * to place, which adds it to the innermost container or makes it the root. The first failure is
 * kept with its line and ends the loop.
 */
#include "platform/PropertyListXml.h"

#include "platform/PropertyListBounds.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <limits>
#include <vector>

namespace PropertyListXml {
namespace {

using PropertyListBounds::kMaxDepth;
using PropertyListBounds::kMaxNodes;
using PropertyListBounds::kMaxPayloadBytes;

enum class Kind { Dict, Array, Key, String, Integer, Real, True, False, Date, Data };

// A linear search over the ten value names; anything else, "plist" included, gives nullopt, so
// startElement deals with plist before calling this.
std::optional<Kind> kindOf(QStringView name)
{
    static const struct {
        const char16_t* name;
        Kind kind;
    } kinds[] = {{u"dict", Kind::Dict},       {u"array", Kind::Array}, {u"key", Kind::Key},   {u"string", Kind::String},
                 {u"integer", Kind::Integer}, {u"real", Kind::Real},   {u"true", Kind::True}, {u"false", Kind::False},
                 {u"date", Kind::Date},       {u"data", Kind::Data}};
    for (const auto& k : kinds)
        if (name == QStringView(k.name))
            return k.kind;
    return std::nullopt;
}

// A document type may name a definition, as the usual one does, and nothing more: an internal subset could
// declare entities that grow the text far beyond the file, and no property list needs markup in its identifiers.
bool plainDocumentType(QStringView text)
{
    const QStringView declaration = text.trimmed();
    // For "<!DOCTYPE plist PUBLIC ...>" the inner text is everything between the brackets, and an
    // internal subset would show up here as '['.
    const QStringView inner = declaration.mid(1, declaration.size() - 2); // without its opening '<' and closing '>'
    return !inner.contains(u'<') && !inner.contains(u'>') && !inner.contains(u'[');
}

// Decimal, or hexadecimal after "0x", with an optional sign; within 64 signed bits.
std::optional<qint64> integerFrom(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(u"0x") || text.startsWith(u"0X")) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Every character is checked here, so a second sign or prefix such as "--5" or "0x0x1" fails;
    // only ASCII digits, and hex letters after 0x, pass.
    for (QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && !(base == 16 && QStringLiteral("abcdefABCDEF").contains(c)))
            return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = text.toULongLong(&ok, base);
    // The magnitude may reach 2^63 only when negative, so "-9223372036854775808" is accepted and
    // "9223372036854775808" is not.
    const qulonglong limit = static_cast<qulonglong>(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (!ok || magnitude > limit)
        return std::nullopt;
    // The unsigned subtraction wraps, so a magnitude of 2^63 with a minus sign becomes the
    // smallest qint64.
    return negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
}

// A scalar's text as its value; nullopt when the text is not one of its kind.
std::optional<QVariant> scalarFrom(Kind kind, const QString& text)
{
    const QString trimmed = text.trimmed();
    switch (kind) {
    case Kind::Key:
    case Kind::String:
        // m_text is cleared to a null string when the element opens, so <string/> arrives here
        // null.
        return text.isNull() ? QStringLiteral("") : text; // an empty element is an empty text, never an absent one
    case Kind::Integer:
        if (const auto value = integerFrom(trimmed))
            return QVariant::fromValue(*value);
        return std::nullopt;
    case Kind::Real: {
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    case Kind::True:
    case Kind::False:
        // <true/> and <false/> may hold whitespace but no other text.
        return trimmed.isEmpty() ? std::optional<QVariant>(kind == Kind::True) : std::nullopt;
    case Kind::Date: {
        const QDateTime when = QDateTime::fromString(trimmed, Qt::ISODate);
        return when.isValid() ? std::optional<QVariant>(when.toUTC()) : std::nullopt;
    }
    case Kind::Data: {
        // Whitespace is removed because decoding aborts on any character outside base64; a
        // character beyond Latin-1 becomes '?', which then fails the decode.
        QByteArray base64 = text.toLatin1();
        base64.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? std::optional<QVariant>(*decoded) : std::nullopt;
    }
    // Never reached for these: endElement calls scalarFrom only for scalars.
    case Kind::Dict:
    case Kind::Array:
        break;
    }
    return std::nullopt;
}

QString nameOf(Kind kind)
{
    // Indexed by the enumerator's value, so this order must follow the declaration of Kind.
    static const char* const names[] = {"dict", "array", "key",   "string", "integer",
                                        "real", "true",  "false", "date",   "data"};
    return QStringLiteral("<%1>").arg(QLatin1String(names[static_cast<int>(kind)]));
}

// An open dictionary or array: the values read so far and, in a dictionary, the key waiting for its value.
struct Container {
    Kind kind;
    QVariantMap map;
    QVariantList list;
    std::optional<QString> key;
};

class Reader {
public:
    // Given bytes, the reader decodes them as the document declares, UTF-8 when it declares nothing, as it goes.
    explicit Reader(const QByteArray& data) : m_xml(data) {}
    // Given text, the reader takes it as it stands: an encoding in its prolog is not applied again.
    explicit Reader(const QString& text) : m_xml(text) {}

    // The loop stops at the first recorded failure. The XML reader's own error is reported only
    // when nothing was found earlier, and a document without any value element, such as an empty
    // plist, gives an error rather than a value.
    PropertyList::Result read()
    {
        while (!m_xml.atEnd() && m_error.isEmpty()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                startElement();
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                break;
            case QXmlStreamReader::Characters:
                // A value's text may come in several pieces, for instance around a character
                // reference, so the pieces are appended.
                if (m_scalar)
                    m_text += m_xml.text();
                else if (!m_xml.isWhitespace())
                    fail(QStringLiteral("text outside a value"));
                break;
            case QXmlStreamReader::EntityReference:
                // The predefined entities and character references arrive as text; a reference
                // reported on its own is refused.
                fail(QStringLiteral("the entity &%1; is not declared here").arg(m_xml.name()));
                break;
            case QXmlStreamReader::DTD:
                if (!plainDocumentType(m_xml.text()))
                    fail(QStringLiteral("a document type with declarations or markup of its own"));
                break;
            default: // the prolog, comments and processing instructions say nothing about the values
                break;
            }
        }
        if (m_error.isEmpty() && m_xml.hasError())
            fail(QStringLiteral("not well-formed XML: %1").arg(m_xml.errorString()));
        if (!m_error.isEmpty())
            return {std::nullopt, m_error};
        if (!m_root)
            return {std::nullopt, QStringLiteral("holds no value")};
        return {std::move(m_root), {}};
    }

private:
    // Only the first message is kept, with the line where it was raised, so later failures it
    // causes do not hide its cause.
    void fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 (line %2)").arg(why).arg(m_xml.lineNumber());
    }

    void startElement()
    {
        // Depth counts every element, plist and scalars included; endElement lowers it again.
        if (++m_depth > kMaxDepth)
            return fail(QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth));
        const QStringView name = m_xml.name();
        if (m_scalar)
            return fail(QStringLiteral("<%1> inside %2").arg(name, nameOf(*m_scalar)));
        // plist is allowed only as the outermost element and is neither counted nor placed; its
        // end reaches endElement with no container open.
        if (name == u"plist") {
            if (m_depth != 1)
                return fail(QStringLiteral("<plist> inside the property list"));
            return;
        }
        const std::optional<Kind> kind = kindOf(name);
        if (!kind)
            return fail(QStringLiteral("<%1> is no property-list element").arg(name));
        // Counted before the placement checks.
        if (++m_nodes > kMaxNodes)
            return fail(QStringLiteral("more than %1 values and keys").arg(kMaxNodes));
        // At the top only one value may stand, and never a key.
        if (m_open.empty()) {
            if (m_root || *kind == Kind::Key)
                return fail(QStringLiteral("%1 where the property list has no room for it").arg(nameOf(*kind)));
        } else if (m_open.back().kind == Kind::Dict) {
            // In a dictionary keys and values alternate: for example, a second <key> while one is
            // waiting fails, and a value with no key waiting fails too.
            if ((*kind == Kind::Key) == m_open.back().key.has_value())
                return fail(*kind == Kind::Key ? QStringLiteral("two keys in a row in a dictionary")
                                               : QStringLiteral("a value without a key in a dictionary"));
        } else if (*kind == Kind::Key) {
            return fail(QStringLiteral("<key> in an array"));
        }
        if (*kind == Kind::Dict || *kind == Kind::Array) {
            m_open.push_back({*kind, {}, {}, std::nullopt});
        } else {
            m_scalar = kind;
            m_text.clear();
        }
    }

    void endElement()
    {
        --m_depth;
        if (m_scalar) {
            const Kind kind = *m_scalar;
            m_scalar.reset();
            // The payload is measured in characters of the element's text, base64 for data, before
            // any conversion.
            m_payload += m_text.size();
            if (m_payload > kMaxPayloadBytes)
                return fail(QStringLiteral("more than %1 bytes of text and data").arg(kMaxPayloadBytes));
            std::optional<QVariant> value = scalarFrom(kind, m_text);
            if (!value)
                return fail(QStringLiteral("%1 does not hold one").arg(nameOf(kind)));
            // startElement has already made sure a key opens only inside a dictionary.
            if (kind == Kind::Key)
                m_open.back().key = value->toString();
            else
                place(std::move(*value));
            return;
        }
        // With no scalar and no open container, only the closing plist can end here.
        if (m_open.empty()) // </plist>
            return;
        Container done = std::move(m_open.back());
        m_open.pop_back();
        if (done.kind == Kind::Dict) {
            // A dictionary may not close while a key still waits for its value.
            if (done.key)
                return fail(QStringLiteral("a key without a value in a dictionary"));
            place(QVariant(std::move(done.map)));
        } else {
            place(QVariant(std::move(done.list)));
        }
    }

    // A value placed at the top becomes the root. In a dictionary it goes under the waiting key,
    // and a key given twice keeps its last value, as QVariantMap::insert replaces.
    void place(QVariant value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return;
        }
        Container& into = m_open.back();
        if (into.kind == Kind::Dict) {
            into.map.insert(*into.key, std::move(value));
            into.key.reset();
        } else {
            into.list.append(std::move(value));
        }
    }

    QXmlStreamReader m_xml;
    QString m_error;
    int m_depth = 0;
    qint64 m_nodes = 0;
    qint64 m_payload = 0;
    std::vector<Container> m_open;
    std::optional<Kind> m_scalar; // the scalar being read, whose text gathers in m_text
    QString m_text;
    std::optional<QVariant> m_root;
};

} // namespace

// A Reader reads one document, so each call builds a fresh one.
PropertyList::Result read(const QByteArray& data) { return Reader(data).read(); }

PropertyList::Result read(const QString& text) { return Reader(text).read(); }

}
