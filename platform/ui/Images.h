#pragma once
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

// Images of the bundle (resources/images/<name>.svg or .png), looked up by their full name.
// A name the bundle lacks gives a null icon and an empty path.
// Every image the app draws is read here: a regular file within the image bound, read once by the bounded reader,
// an SVG drawn without its links to other files (SelfContainedSvg), a raster image decoded as the format its name
// gives. A refused file is warned about once, naming it, and gives a null icon or pixmap.
namespace Images {
// For readers that take a path (style sheets): an SVG that links to other files has none, as they would follow
// the links.
QString path(const QString& name);
QIcon icon(const QString& name);
QPixmap pixmap(const QString& name, const QSize& size);
// The full name of an edition's image of a role: `edition` + `role` where the bundle has it, else `fallbackEdition`
// + `role`, the image of the same role that ships. Each name the bundle lacks is logged once, not at every call.
QString editionImageName(const QString& edition, const QString& role, const QString& fallbackEdition);

// Image files a scene names by path, for a mode and state of an icon.
struct IconFile {
    QString path;
    QIcon::Mode mode = QIcon::Normal;
    QIcon::State state = QIcon::Off;
};
QIcon iconFromFiles(const QList<IconFile>& files);
// A scene's picture at its own size.
QPixmap pixmapFromFile(const QString& path);
}
