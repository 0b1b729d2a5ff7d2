#include "platform/ui/Images.h"

#include "platform/BoundedFile.h"
#include "platform/Bundle.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

namespace Images {

namespace {
// The largest flag that ships is under 200 KB.
constexpr qint64 kMaxImageBytes = 8 * 1024 * 1024;
}

QString path(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return {};
    for (const char* type : {"svg", "png"}) {
        const QString found = Bundle::main().pathForResource(name, QLatin1String(type), QStringLiteral("images"));
        if (found.isEmpty())
            continue;
        // Qt's icons read the file themselves, and again for each size they draw: it is held to the bound here.
        if (const auto why = BoundedFile::check(found, kMaxImageBytes)) {
            static QSet<QString> reported;
            if (!reported.contains(found)) {
                reported.insert(found);
                qCWarning(lcPlatform).noquote() << "image refused:" << *why;
            }
            continue;
        }
        return found;
    }
    return {};
}

QIcon icon(const QString& name)
{
    const QString file = path(name);
    if (file.isEmpty())
        return {};
    // One icon per file: its engine parses the file once and keeps each size it has drawn, where a fresh icon
    // for every refresh would parse and draw it again.
    static QHash<QString, QIcon>* icons = [] {
        auto* made = new QHash<QString, QIcon>();
        // Let go of the icons and their pixmaps while the application still stands.
        qAddPostRoutine([] { icons->clear(); });
        return made;
    }();
    auto found = icons->constFind(file);
    if (found == icons->constEnd()) {
        QIcon made(file);
        // A light image on a coloured bar greys out to nearly the same light: its own disabled drawing shows it.
        const QString disabled = path(name + QStringLiteral("Disabled"));
        if (!disabled.isEmpty())
            made.addFile(disabled, {}, QIcon::Disabled);
        found = icons->insert(file, made);
    }
    return *found;
}

QString editionImageName(const QString& edition, const QString& role, const QString& fallbackEdition)
{
    const QString own = edition + role;
    if (!path(own).isEmpty())
        return own;
    const QString fallback = fallbackEdition + role;
    const bool hasFallback = fallback != own && !path(fallback).isEmpty();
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
    const QString file = path(name);
    if (file.isEmpty() || size.isEmpty())
        return {};
    QString error;
    const std::optional<QByteArray> bytes = BoundedFile::read(file, kMaxImageBytes, &error);
    if (!bytes) {
        qCWarning(lcPlatform).noquote() << "image unreadable:" << error;
        return {};
    }
    if (!file.endsWith(QLatin1String(".svg"))) {
        QPixmap raster;
        raster.loadFromData(*bytes);
        return raster.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap out(size);
    out.fill(Qt::transparent);
    QSvgRenderer renderer(*bytes);
    QPainter painter(&out);
    renderer.render(&painter);
    return out;
}

}
