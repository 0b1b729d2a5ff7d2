/*
 * Reads a property-list file whose root is an array into one string-keyed map per dictionary
 * element, keeping only string, Boolean and unsigned integer values. The file is read whole,
 * parsed by libplist into a tree, walked once, and the tree is freed before returning. Any failure
 * to open or parse leaves entries empty and sets an error that begins with the path.
 */
#include "model/LanguageCatalogueFile.h"

#include <QFile>
#include <cstdlib>
#include <plist/plist.h>

namespace {
// Converts one leaf value to a QVariant, and an invalid QVariant makes the caller drop the key. A
// string node without text gives an empty QString, which is valid, so its key is kept.
QVariant scalar(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        const char* text = plist_get_string_ptr(node, nullptr);
        return text ? QString::fromUtf8(text) : QString();
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return static_cast<qint64>(value);
    }
    default:
        return {};  // other kinds carry nothing the catalogue reads
    }
}
}

namespace LanguageCatalogueFile {

Result read(const QString& path)
{
    Result result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = path + QStringLiteral(": ") + file.errorString();
        return result;
    }
    const QByteArray data = file.readAll();
    plist_t root = nullptr;
    // An empty file is never handed to the parser, so it ends at the "not a property list" error
    // below.
    if (!data.isEmpty())
        plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &root);
    if (!root) {
        result.error = path + QStringLiteral(": not a property list");
        return result;
    }
    if (plist_get_node_type(root) != PLIST_ARRAY) {
        plist_free(root);
        result.error = path + QStringLiteral(": the root is not an array");
        return result;
    }
    QList<QVariantMap> entries;
    const uint32_t size = plist_array_get_size(root);
    entries.reserve(size);
    // An element that is not a dictionary only raises skipped, so the read still succeeds. A
    // dictionary with no readable values still adds an empty map.
    for (uint32_t i = 0; i < size; ++i) {
        plist_t item = plist_array_get_item(root, i);
        if (plist_get_node_type(item) != PLIST_DICT) {
            ++result.skipped;
            continue;
        }
        QVariantMap entry;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(item, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(item, it, &key, &value);
            // A null key marks the end of the dictionary's items.
            if (!key)
                break;
            const QVariant v = scalar(value);
            if (v.isValid())
                entry.insert(QString::fromUtf8(key), v);
            // The key is a copy that the caller frees, while the value belongs to the tree freed
            // after the loop.
            free(key);
        }
        free(it);
        entries.append(entry);
    }
    plist_free(root);
    result.entries = std::move(entries);
    return result;
}

}
