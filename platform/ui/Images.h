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
}
