/*
 * Loads a UTF-8 file that maps language names to service codes, and keeps the last parsed map in
 * one function-static cache. forFile checks the file's modification time and size. If the path,
 * time and size all match the cached entry, it returns the cached map. Otherwise readUtf8 reads at
 * most kMaxMapBytes, parse builds the map, and the result replaces the cache. Any read or decode
 * failure clears the cache and returns an empty map.
 */
#include "services/LanguageCodeMap.h"

#include "platform/BoundedFile.h"
#include "platform/Log.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <optional>

namespace {
// A line per language of the service: a few kilobytes.
constexpr qint64 kMaxMapBytes = 1024 * 1024;

std::optional<QString> readUtf8(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    QString error;
    const std::optional<QByteArray> bytes = BoundedFile::read(path, kMaxMapBytes, &error);
    if (!bytes) {
        qCWarning(lcServices).noquote() << error;
        return std::nullopt;
    }
    // Stateless decoding followed by the hasError check rejects the whole file on any invalid
    // UTF-8, rather than keeping replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
}

LanguageCodeMap::Cached& LanguageCodeMap::cached()
{
    static Cached map;
    return map;
}

QHash<QString, QString> LanguageCodeMap::forFile(const QString& path)
{
    Cached& map = cached();
    const QFileInfo info(path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    // A missing file has size -1, and an empty path never matches, so neither case is ever served
    // from the cache.
    if (!path.isEmpty() && size >= 0 && map.path == path && map.modified == modified && map.size == size)
        return map.map;

    const std::optional<QString> text = readUtf8(path);
    if (!text) {
        qCWarning(lcServices).noquote()
            << QStringLiteral("Failed to load [%1]").arg(path.isEmpty() ? QStringLiteral("(null)") : path);
        map = Cached();
        return {};
    }
    map = Cached{path, modified, size, parse(*text)};
    return map.map;
}

QHash<QString, QString> LanguageCodeMap::parse(const QString& text)
{
    QHash<QString, QString> map;
    for (QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype space = line.indexOf(u' ');
        // For example, "French fr" gives French → fr, while "French" alone and "French fr x" are
        // both skipped.
        if (space < 0 || line.indexOf(u' ', space + 1) >= 0)
            continue;
        map.insert(line.first(space).toString(), line.sliced(space + 1).toString());
    }
    return map;
}
