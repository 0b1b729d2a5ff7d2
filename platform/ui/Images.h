#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

// Images of the bundle (resources/images/<name>.svg or .png), looked up by their full name.
// A name the bundle lacks gives a null icon and an empty path.
namespace Images {
QString path(const QString& name);
QIcon icon(const QString& name);
QPixmap pixmap(const QString& name, const QSize& size);
// The full name of an edition's image of a role: `edition` + `role` where the bundle has it, else `fallbackEdition`
// + `role`, the image of the same role that ships. Each name the bundle lacks is logged once, not at every call.
QString editionImageName(const QString& edition, const QString& role, const QString& fallbackEdition);
}
