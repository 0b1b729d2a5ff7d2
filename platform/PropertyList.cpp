#include "platform/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <memory>
#include <plist/plist++.h>

namespace PropertyList {
namespace {

QVariant toVariant(const PList::Node* node)
{
    switch (node->GetType()) {
    case PLIST_DICT: {
        QVariantMap map;
        const auto* dict = static_cast<const PList::Dictionary*>(node);
        for (auto it = dict->Begin(); it != dict->End(); ++it)
            map.insert(QString::fromStdString(it->first), toVariant(it->second));
        return map;
    }
    case PLIST_ARRAY: {
        // Walk the C list: the C++ wrapper's element access is not const.
        QVariantList list;
        const plist_t array = node->GetPlist();
        const uint32_t size = plist_array_get_size(array);
        for (uint32_t i = 0; i < size; ++i) {
            std::unique_ptr<PList::Node> item(PList::Node::FromPlist(plist_copy(plist_array_get_item(array, i))));
            list.append(item ? toVariant(item.get()) : QVariant());
        }
        return list;
    }
    case PLIST_STRING:
        return QString::fromStdString(static_cast<const PList::String*>(node)->GetValue());
    case PLIST_KEY:
        return QString::fromStdString(static_cast<const PList::Key*>(node)->GetValue());
    case PLIST_BOOLEAN:
        return static_cast<const PList::Boolean*>(node)->GetValue();
    case PLIST_UINT:
        return static_cast<qint64>(static_cast<const PList::Integer*>(node)->GetValue());
    case PLIST_REAL:
        return static_cast<const PList::Real*>(node)->GetValue();
    case PLIST_DATE: {
        const timeval tv = static_cast<const PList::Date*>(node)->GetValue();
        // libplist counts from 2001-01-01, the property-list epoch.
        const qint64 epoch2001 = 978307200;
        return QDateTime::fromMSecsSinceEpoch((epoch2001 + tv.tv_sec) * 1000 + tv.tv_usec / 1000, Qt::UTC);
    }
    case PLIST_DATA: {
        const std::vector<char> bytes = static_cast<const PList::Data*>(node)->GetValue();
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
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

}  // namespace

Result readData(const QByteArray& data)
{
    if (data.isEmpty())
        return {std::nullopt, QStringLiteral("empty file")};
    std::unique_ptr<PList::Structure> root;
    if (data.startsWith("bplist00")) {
        root.reset(PList::Structure::FromBin(std::vector<char>(data.begin(), data.end())));
    } else {
        // The XML parser wants a NUL-free document; a stray NUL means the file is not a text property list.
        if (data.contains('\0'))
            return {std::nullopt, QStringLiteral("not a property list")};
        root.reset(PList::Structure::FromXml(data.toStdString()));
    }
    if (!root)
        return {std::nullopt, QStringLiteral("malformed property list, or its root is neither a dictionary nor an array")};
    return {toVariant(root.get()), {}};
}

Result readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("cannot open %1: %2").arg(path, file.errorString())};
    Result result = readData(file.readAll());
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
