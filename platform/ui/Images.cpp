#include "platform/ui/Images.h"

#include "platform/BoundedFile.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/ui/ImageIconEngine.h"
#include "platform/ui/SelfContainedSvg.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QSvgRenderer>
#include <optional>

namespace Images {

namespace {
// The largest flag that ships is under 200 KB.
constexpr qint64 kMaxImageBytes = 8 * 1024 * 1024;

struct Loaded {
    ImageIconEngine::Image image;
    bool linksDropped = false;
};

void refuse(const QString& file, const QString& why)
{
    if (BoundedFile::firstRefusal(file))
        qCWarning(lcPlatform).noquote() << "image refused:" << why;
}

bool isSvg(const QString& file)
{
    return QFileInfo(file).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
}

std::optional<Loaded> read(const QString& file)
{
    QString error;
    const std::optional<QByteArray> bytes = BoundedFile::read(file, kMaxImageBytes, &error);
    if (!bytes) {
        refuse(file, error);
        return std::nullopt;
    }
    Loaded loaded;
    if (isSvg(file)) {
        const SelfContainedSvg::Result svg = SelfContainedSvg::make(*bytes);
        if (!svg.error.isEmpty()) {
            refuse(file, QStringLiteral("%1 is not an SVG drawing: %2").arg(file, svg.error));
            return std::nullopt;
        }
        auto renderer = std::make_shared<QSvgRenderer>(svg.svg);
        if (!renderer->isValid()) {
            refuse(file, QStringLiteral("%1 is not an SVG drawing").arg(file));
            return std::nullopt;
        }
        if (svg.dropped > 0)
            qCWarning(lcPlatform).noquote() << "image" << file << "is drawn without its links to other files";
        loaded.image.svg = std::move(renderer);
        loaded.linksDropped = svg.dropped > 0;
        return loaded;
    }
    // Decoded as the format its name gives, never guessed from the content: an SVG in disguise would be drawn by a
    // reader that follows its links.
    QBuffer buffer;
    buffer.setData(*bytes);
    const QByteArray format = QFileInfo(file).suffix().toLower().toLatin1();
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    if (format.isEmpty() || format.startsWith("svg") || !reader.read(&loaded.image.raster)) {
        refuse(file, QStringLiteral("%1 is not an image: %2").arg(file, reader.errorString()));
        return std::nullopt;
    }
    return loaded;
}

// Each file is read once; a refused one is tried again at the next call, in silence.
const Loaded* load(const QString& file)
{
    static QHash<QString, Loaded>* loaded = [] {
        auto* made = new QHash<QString, Loaded>();
        // Let go of the drawings while the application still stands.
        qAddPostRoutine([] { loaded->clear(); });
        return made;
    }();
    auto found = loaded->constFind(file);
    if (found != loaded->constEnd())
        return &*found;
    std::optional<Loaded> read = Images::read(file);
    return read ? &*loaded->insert(file, std::move(*read)) : nullptr;
}

// The bundle's file of the name, when it is one an image may be read from.
QString find(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return {};
    for (const char* type : {"svg", "png"}) {
        const QString found = Bundle::main().pathForResource(name, QLatin1String(type), QStringLiteral("images"));
        if (found.isEmpty())
            continue;
        if (const auto why = BoundedFile::check(found, kMaxImageBytes)) {
            refuse(found, *why);
            continue;
        }
        return found;
    }
    return {};
}

} // namespace

QString path(const QString& name)
{
    const QString found = find(name);
    if (found.isEmpty() || !isSvg(found))
        return found;
    const Loaded* image = load(found);
    if (image && image->linksDropped) {
        refuse(found, QStringLiteral("%1 links to other files").arg(found));
        return {};
    }
    return image ? found : QString();
}

QIcon icon(const QString& name)
{
    const QString file = find(name);
    if (file.isEmpty())
        return {};
    QList<IconFile> files{{file, QIcon::Normal, QIcon::Off}};
    // A light image on a coloured bar greys out to nearly the same light: its own disabled drawing shows it.
    const QString disabled = find(name + QStringLiteral("Disabled"));
    if (!disabled.isEmpty())
        files.append({disabled, QIcon::Disabled, QIcon::Off});
    return iconFromFiles(files);
}

QIcon iconFromFiles(const QList<IconFile>& files)
{
    // One icon per set of files: it keeps each size it has drawn, where a fresh icon for every refresh would draw
    // them again.
    static QHash<QString, QIcon>* icons = [] {
        auto* made = new QHash<QString, QIcon>();
        qAddPostRoutine([] { icons->clear(); });
        return made;
    }();
    QString key;
    for (const IconFile& file : files)
        key += QStringLiteral("%1/%2:%3\n").arg(file.mode).arg(file.state).arg(file.path);
    auto found = icons->constFind(key);
    if (found != icons->constEnd())
        return *found;
    auto engine = std::make_unique<ImageIconEngine>();
    for (const IconFile& file : files)
        if (const Loaded* image = load(file.path))
            engine->setImage(file.mode, file.state, image->image);
    if (engine->isEmpty())
        return {};
    return *icons->insert(key, QIcon(engine.release()));
}

QPixmap pixmapFromFile(const QString& path)
{
    const Loaded* image = load(path);
    if (!image)
        return {};
    return image->image.drawn(image->image.svg ? image->image.svg->defaultSize() : image->image.raster.size());
}

QString editionImageName(const QString& edition, const QString& role, const QString& fallbackEdition)
{
    const QString own = edition + role;
    if (!find(own).isEmpty())
        return own;
    const QString fallback = fallbackEdition + role;
    const bool hasFallback = fallback != own && !find(fallback).isEmpty();
    // Once per bundle and name: the screens ask for the same images at every dictation and every utterance.
    static QSet<QString> reported;
    const QString reportKey = Bundle::main().resourcePath() + QLatin1Char('/') + own;
    if (!reported.contains(reportKey)) {
        reported.insert(reportKey);
        if (hasFallback)
            qCWarning(lcPlatform).noquote() << "the image" << own << "is missing; showing" << fallback << "instead";
        else
            qCWarning(lcPlatform).noquote() << "the image" << own << "is missing";
    }
    return hasFallback ? fallback : own;
}

QPixmap pixmap(const QString& name, const QSize& size)
{
    const QString file = find(name);
    if (file.isEmpty() || size.isEmpty())
        return {};
    const Loaded* image = load(file);
    return image ? image->image.drawn(size) : QPixmap();
}

}
