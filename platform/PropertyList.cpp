#include "platform/PropertyList.h"

#include "platform/BoundedFile.h"
#include "platform/PropertyListBounds.h"
#include "platform/PropertyListXml.h"

#include <QDateTime>
#include <QSaveFile>
#include <QStringDecoder>
#include <cstdlib>
#include <memory>
#include <plist/plist.h>

namespace PropertyList {
namespace {

// Walks a parsed binary list through libplist's C view: the C++ wrappers of nested nodes are not const-walkable.
// Its nesting was bounded before parsing, and so is this recursion.
QVariant toVariant(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), toVariant(value));
            free(key);
        }
        free(it);
        return map;
    }
    case PLIST_ARRAY: {
        // Walked with the iterator: finding an item by its index walks the array from its start.
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item)
                break;
            list.append(toVariant(item));
        }
        free(it);
        return list;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char* text = nullptr;
        if (plist_get_node_type(node) == PLIST_STRING)
            plist_get_string_val(node, &text);
        else
            plist_get_key_val(node, &text);
        const QString out = QString::fromUtf8(text ? text : "");
        free(text);
        return out;
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return b != 0;
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return static_cast<qint64>(v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Property-list dates count from 2001-01-01.
        const qint64 epoch2001 = 978307200;
        return QDateTime::fromMSecsSinceEpoch((epoch2001 + sec) * 1000 + usec / 1000, Qt::UTC);
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        const QByteArray out(bytes, static_cast<qsizetype>(length));
        free(bytes);
        return out;
    }
    default:
        return {};
    }
}

plist_t fromVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            plist_t item = fromVariant(it.value());
            if (!item) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, it.key().toUtf8().constData(), item);
        }
        return dict;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant& v : value.toList()) {
            plist_t item = fromVariant(v);
            if (!item) {
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, item);
        }
        return array;
    }
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - 978307200LL * 1000;
        return plist_new_date(static_cast<int32_t>(ms / 1000), static_cast<int32_t>((ms % 1000) * 1000));
    }
    default:
        return nullptr;
    }
}

// UTF-16 or UTF-32, as a byte-order mark tells, or without one as the first character '<' reads (a prolog that
// declares a wide encoding is written in it); nullopt for 8-bit text, which the XML reader decodes as declared.
std::optional<QStringConverter::Encoding> wideEncoding(const QByteArray& data)
{
    const auto found = QStringConverter::encodingForData(data, u'<');
    if (!found || *found == QStringConverter::Utf8)
        return std::nullopt;
    return found;
}

// Why wide text is no valid text of its encoding, or nullopt when it is: Qt's decoders pass a lone surrogate, a
// value past U+10FFFF and a character cut short at the end on as garbage.
std::optional<QString> invalidWideText(const QByteArray& data, QStringConverter::Encoding encoding)
{
    const bool wide32 = encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE;
    const bool bigEndian = encoding == QStringConverter::Utf16BE || encoding == QStringConverter::Utf32BE;
    const qsizetype unit = wide32 ? 4 : 2;
    if (data.size() % unit != 0)
        return QStringLiteral("it ends inside a character");
    auto at = [&](qsizetype offset) {
        char32_t value = 0;
        for (qsizetype i = 0; i < unit; ++i) {
            const auto byte = static_cast<uchar>(data[offset + (bigEndian ? i : unit - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    };
    auto where = [](char32_t value, qsizetype offset) {
        return QStringLiteral("%1 at byte %2")
            .arg(QStringLiteral("U+%1").arg(value, 4, 16, QLatin1Char('0')).toUpper())
            .arg(offset);
    };
    for (qsizetype offset = 0; offset < data.size(); offset += unit) {
        const char32_t value = at(offset);
        if (wide32) {
            if (value > 0x10FFFF)
                return QStringLiteral("a value past U+10FFFF, %1").arg(where(value, offset));
            if (QChar::isSurrogate(value))
                return QStringLiteral("a surrogate, %1").arg(where(value, offset));
        } else if (QChar::isHighSurrogate(value)) {
            if (offset + unit >= data.size() || !QChar::isLowSurrogate(at(offset + unit)))
                return QStringLiteral("a lone surrogate, %1").arg(where(value, offset));
            offset += unit;
        } else if (QChar::isLowSurrogate(value)) {
            return QStringLiteral("a lone surrogate, %1").arg(where(value, offset));
        }
    }
    return std::nullopt;
}

} // namespace

Result readData(const QByteArray& data)
{
    if (data.isEmpty())
        return {std::nullopt, QStringLiteral("empty file")};
    if (data.size() > PropertyListBounds::kMaxFileBytes)
        return {std::nullopt, QStringLiteral("larger than %1 bytes").arg(PropertyListBounds::kMaxFileBytes)};
    Result result;
    if (data.startsWith("bplist00")) {
        // libplist reads binary lists, following the nesting down the stack and expanding every shared reference:
        // both are bounded before parsing. Its C interface: the C++ wrappers (2.2) leak nested containers.
        if (const auto why = PropertyListBounds::checkBinary(data))
            return {std::nullopt, *why};
        plist_t root = nullptr;
        plist_from_bin(data.constData(), static_cast<uint32_t>(data.size()), &root);
        const std::unique_ptr<void, decltype(&plist_free)> owner(root, &plist_free);
        if (!root)
            return {std::nullopt, QStringLiteral("malformed binary property list")};
        result.value = toVariant(root);
    } else if (const auto wide = wideEncoding(data)) {
        // Decoded here, so that a NUL character (no XML may hold one) is told from the zero bytes of wide text.
        const QLatin1String name(QStringConverter::nameForEncoding(*wide));
        if (const auto why = invalidWideText(data, *wide))
            return {std::nullopt, QStringLiteral("not valid %1 text: %2").arg(name, *why)};
        QStringDecoder decoder(*wide);
        const QString text = decoder.decode(data);
        if (decoder.hasError())
            return {std::nullopt, QStringLiteral("not valid %1 text").arg(name)};
        if (text.contains(QChar(0)))
            return {std::nullopt, QStringLiteral("not a property list")};
        result = PropertyListXml::read(text);
        if (!result.value)
            return result;
    } else {
        // A NUL has no place in an XML document: the file is not a text property list.
        if (data.contains('\0'))
            return {std::nullopt, QStringLiteral("not a property list")};
        result = PropertyListXml::read(data);
        if (!result.value)
            return result;
    }
    const int type = result.value->typeId();
    if (type != QMetaType::QVariantMap && type != QMetaType::QVariantList)
        return {std::nullopt, QStringLiteral("its root is neither a dictionary nor an array")};
    return result;
}

Result readFile(const QString& path)
{
    QString error;
    const std::optional<QByteArray> data = BoundedFile::read(path, PropertyListBounds::kMaxFileBytes, &error);
    if (!data)
        return {std::nullopt, error};
    Result result = readData(*data);
    if (!result.value)
        result.error = QStringLiteral("%1: %2").arg(path, result.error);
    return result;
}

QByteArray toXml(const QVariant& value)
{
    plist_t root = fromVariant(value);
    if (!root)
        return {};
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    QByteArray out(xml, static_cast<qsizetype>(length));
    plist_to_xml_free(xml);
    plist_free(root);
    return out;
}

bool writeXmlFile(const QString& path, const QVariant& value)
{
    const QByteArray xml = toXml(value);
    if (xml.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(xml);
    return file.commit();
}

}
