/*
 * Builds the background of a modal scene: perform grabs the presenting view, passes the picture
 * through backingImage (blur, then saturation scaling, then tint) and lays the result under the
 * destination's view as a BlurredBacking, and only then asks the source to present the
 * destination. The backing tracks the scene's size through an event filter and lets mouse events
 * through to the controls above it. The settings it was built with are also stored on it as
 * properties.
 */
#include "platform/ui/BlurredModalPresentation.h"

#include "platform/ui/ViewController.h"

#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {
// The scene's background: the processed snapshot, kept under the scene's own controls at the scene's size.
class BlurredBacking : public QWidget {
public:
    // The backing filters its own parent's events so that it can follow each resize; lower() puts
    // it beneath the scene's existing children.
    BlurredBacking(QWidget* scene, QImage image) : QWidget(scene), m_image(std::move(image))
    {
        setObjectName(QStringLiteral("blurredBacking"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        scene->installEventFilter(this);
        setGeometry(scene->rect());
        lower();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returns false so the scene still handles its own resize as usual.
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The snapshot is stretched to the current size, so a scene that grew or shrank still
        // shows the whole picture; smooth transforms soften that scaling.
        painter.drawImage(rect(), m_image);
    }

private:
    QImage m_image;
};

// With no radius or no picture, the source comes back as it was. Otherwise the picture is rendered
// through a throwaway graphics scene, which is where QGraphicsBlurEffect applies; the scene owns
// the item and the item owns the effect.
QImage blurred(const QImage& source, double radius)
{
    if (radius <= 0 || source.isNull())
        return source;
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(source));
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(radius);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // The source rectangle is the image's own extent, so the blur's spread past the edges is cut
    // off and the result keeps the input's size.
    scene.render(&painter, QRectF(), QRectF(0, 0, source.width(), source.height()));
    return out;
}

// Mixes each channel with the pixel's luminance: red (255,0,0) has grey 54.2, so factor 0 gives
// (54,54,54) and factor 2 clamps to (255,0,0). The image must hold 32-bit pixels, because each
// scan line is read as QRgb.
void scaleSaturation(QImage& image, double factor)
{
    if (factor == 1.0)
        return;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const double grey = 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p);
            auto channel = [&](int c) {
                return std::clamp(static_cast<int>(grey + (c - grey) * factor + 0.5), 0, 255);
            };
            line[x] = qRgba(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)), qAlpha(p));
        }
    }
}
}

BlurredModalPresentation::BlurredModalPresentation(QString identifier, ViewController* source,
                                                   ViewController* destination)
    : m_identifier(std::move(identifier)),
      m_source(source),
      m_destination(destination)
{}

QImage BlurredModalPresentation::backingImage(const QImage& snapshot, double blurRadius, double saturation,
                                              const QColor& tint)
{
    // Blurs in premultiplied form, then converts to straight ARGB32 so the saturation step works
    // on true colours rather than alpha-scaled ones.
    QImage image = blurred(snapshot.convertToFormat(QImage::Format_ARGB32_Premultiplied), blurRadius)
                       .convertToFormat(QImage::Format_ARGB32);
    scaleSaturation(image, saturation);
    // The tint is painted over the image, so its alpha sets how strongly it shows; a fully
    // transparent tint is skipped.
    if (tint.alpha() > 0) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), tint);
    }
    return image;
}

void BlurredModalPresentation::perform()
{
    // The QPointer members turn null once a controller is destroyed.
    if (!m_source || !m_destination || !m_source->view() || !m_destination->view())
        return;
    QWidget* screen = m_source->view();
    // Grabbed before the presentation, so the picture shows the source screen and not the scene.
    const QImage snapshot = screen->grab().toImage();
    auto* backing =
        new BlurredBacking(m_destination->view(), backingImage(snapshot, m_blurRadius, m_saturation, m_tint));
    backing->setProperty("blurRadius", m_blurRadius);
    backing->setProperty("saturationDeltaFactor", m_saturation);
    backing->setProperty("tintColor", m_tint);
    m_destination->view()->setProperty("presentationIdentifier", m_identifier);
    m_source->presentViewController(m_destination, true);
}
