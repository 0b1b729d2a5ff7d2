#pragma once
#include "platform/ui/Images.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

class QWidget;

// The pictures a Qt Designer scene names by file: a widget's icon (<iconset>) or picture (<pixmap>). The loader
// would read each file itself, whatever it is (a FIFO blocks the start, a huge drawing takes seconds): they are
// taken out of the scene before it loads, and set on the loaded widgets through Images, which holds them to the
// rules of every image. A picture of a list item, a tab or a column has no widget property to take it and is left
// out, with a warning.
class SceneImages {
public:
    // The scene without its pictures, which are kept, their paths resolved against `folder` as the loader would.
    // A scene that is not well-formed comes back as it was, for the loader to report.
    QByteArray takeFrom(const QByteArray& scene, const QDir& folder, const QString& sceneName);
    // Sets the kept pictures on the widgets and actions of the loaded view.
    void applyTo(QWidget* view) const;

private:
    struct Picture {
        QString object;
        QByteArray property;
        bool isIcon = true;
        QString theme;
        QList<Images::IconFile> files;
    };
    QList<Picture> m_pictures;
};
