/*
 * Draws an icon from images held in memory, one per mode and state. paint asks pixmap for the size
 * in device pixels. pixmap returns a cached drawing, or picks an image through find, fits it with
 * actualSize and draws it. When the image was borrowed from the normal mode, it has the style
 * restyle the result.
 */
#include "platform/ui/ImageIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace {
// Distinct for each pair since State is 0 or 1: Disabled (1) with Off (1) gives 1 * 2 + 1 = 3.
int slot(QIcon::Mode mode, QIcon::State state) { return static_cast<int>(mode) * 2 + static_cast<int>(state); }

QSize naturalSize(const ImageIconEngine::Image& image)
{
    return image.svg ? image.svg->defaultSize() : image.raster.size();
}
}

QPixmap ImageIconEngine::Image::drawn(const QSize& size) const
{
    if (!svg)
        return QPixmap::fromImage(raster.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QPixmap out(size);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    svg->render(&painter, QRectF(QPointF(0, 0), size));
    return out;
}

void ImageIconEngine::setImage(QIcon::Mode mode, QIcon::State state, const Image& image)
{
    m_images.insert(slot(mode, state), image);
    m_drawn.clear();
}

const ImageIconEngine::Image* ImageIconEngine::find(QIcon::Mode mode, QIcon::State state, bool* derived) const
{
    *derived = false;
    // Own mode first, in the asked state and then the other, so such an image is never flagged
    // derived.
    for (const QIcon::State s : {state, state == QIcon::On ? QIcon::Off : QIcon::On}) {
        auto own = m_images.constFind(slot(mode, s));
        if (own != m_images.constEnd())
            return &*own;
    }
    *derived = mode != QIcon::Normal;
    for (const QIcon::State s : {state, state == QIcon::On ? QIcon::Off : QIcon::On}) {
        auto normal = m_images.constFind(slot(QIcon::Normal, s));
        if (normal != m_images.constEnd())
            return &*normal;
    }
    // Only images of other modes: the first stands in.
    return m_images.isEmpty() ? nullptr : &*m_images.constBegin();
}

QSize ImageIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    bool derived = false;
    const Image* image = find(mode, state, &derived);
    if (!image)
        return {};
    // A 32x16 raster asked at 64x64 stays 32x16 and at 16x16 becomes 16x8; a 32x16 SVG at 64x64
    // becomes 64x32.
    QSize natural = naturalSize(*image);
    if (natural.isEmpty())
        return size;
    // A drawing scales to any size; a raster image is never blown up past its own.
    if (image->svg || natural.width() > size.width() || natural.height() > size.height())
        natural.scale(size, Qt::KeepAspectRatio);
    return natural;
}

QPixmap ImageIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    // setImage empties this cache, so no drawing outlives the image it came from.
    const QString key = QStringLiteral("%1x%2/%3/%4").arg(size.width()).arg(size.height()).arg(mode).arg(state);
    auto found = m_drawn.constFind(key);
    if (found != m_drawn.constEnd())
        return *found;
    bool derived = false;
    const Image* image = find(mode, state, &derived);
    const QSize fitted = actualSize(size, mode, state);
    if (!image || fitted.isEmpty())
        return {};
    QPixmap drawn = image->drawn(fitted);
    // Only a widgets application has a style to give the derived look; elsewhere the normal image
    // shows as it is.
    if (derived && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QStyleOption option;
        option.palette = QApplication::palette();
        drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }
    m_drawn.insert(key, drawn);
    return drawn;
}

void ImageIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A 16x16 rect at ratio 2 asks for 32x32, which the ratio then shows at 16x16, centred when it
    // was fitted smaller.
    QPixmap drawn = pixmap(rect.size() * scale, mode, state);
    drawn.setDevicePixelRatio(scale);
    const QSize shown = drawn.deviceIndependentSize().toSize();
    painter->drawPixmap(QRect(rect.center() - QPoint(shown.width() / 2, shown.height() / 2), shown), drawn);
}

QIconEngine* ImageIconEngine::clone() const
{
    // Copies the images, whose renderers the shared_ptr then shares, but not the drawn cache.
    auto* copy = new ImageIconEngine();
    copy->m_images = m_images;
    return copy;
}
