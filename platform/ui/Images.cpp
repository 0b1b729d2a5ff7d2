#include "platform/ui/Images.h"

#include "platform/Bundle.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

namespace Images {

QString path(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return {};
    for (const char* type : {"svg", "png"}) {
        const QString found = Bundle::main().pathForResource(name, QLatin1String(type), QStringLiteral("images"));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QIcon icon(const QString& name)
{
    const QString file = path(name);
    return file.isEmpty() ? QIcon() : QIcon(file);
}

QPixmap pixmap(const QString& name, const QSize& size)
{
    const QString file = path(name);
    if (file.isEmpty() || size.isEmpty())
        return {};
    if (!file.endsWith(QLatin1String(".svg")))
        return QPixmap(file).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap out(size);
    out.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    QPainter painter(&out);
    renderer.render(&painter);
    return out;
}

}
