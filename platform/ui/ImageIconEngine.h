#pragma once
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <memory>

class QSvgRenderer;

// An icon drawn from images read and checked already (Images), never from a file: an SVG drawn afresh for each
// size, a raster image scaled. Each mode and state may have an image of its own; a mode without one takes the
// normal image, in the style's disabled or selected look.
class ImageIconEngine : public QIconEngine {
public:
    struct Image {
        std::shared_ptr<QSvgRenderer> svg;
        QImage raster;
        // Drawn to fill `size`: a drawing rendered afresh, a raster image scaled.
        QPixmap drawn(const QSize& size) const;
    };

    void setImage(QIcon::Mode mode, QIcon::State state, const Image& image);
    bool isEmpty() const { return m_images.isEmpty(); }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override { return QStringLiteral("ImageIconEngine"); }
    bool isNull() override { return m_images.isEmpty(); }

private:
    // The image for the mode and state, and whether it is the normal one standing in for the mode.
    const Image* find(QIcon::Mode mode, QIcon::State state, bool* derived) const;

    QHash<int, Image> m_images;      // by mode and state
    QHash<QString, QPixmap> m_drawn; // by size, mode and state: each is drawn once
};
