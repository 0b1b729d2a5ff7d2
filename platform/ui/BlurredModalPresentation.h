#pragma once
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>

class ViewController;

// Presents a scene modally over a blurred, desaturated and tinted snapshot of the presenting screen. The
// snapshot is taken when the presentation is performed, before the scene covers the screen; the scene lies on
// it as its background and closes itself.
class BlurredModalPresentation {
public:
    BlurredModalPresentation(QString identifier, ViewController* source, ViewController* destination);

    void setBackingImageBlurRadius(double radius) { m_blurRadius = radius; }
    // 1 keeps the colours, 0 makes them grey, above 1 strengthens them.
    void setBackingImageSaturationDeltaFactor(double factor) { m_saturation = factor; }
    void setBackingImageTintColor(const QColor& color) { m_tint = color; }

    double blurRadius() const { return m_blurRadius; }
    double saturationDeltaFactor() const { return m_saturation; }
    QColor tintColor() const { return m_tint; }
    QString identifier() const { return m_identifier; }

    // Does nothing when either screen is gone or has no view.
    void perform();

    // The snapshot blurred, its saturation scaled and the tint laid over it.
    static QImage backingImage(const QImage& snapshot, double blurRadius, double saturation, const QColor& tint);

private:
    QString m_identifier;
    QPointer<ViewController> m_source;
    QPointer<ViewController> m_destination;
    double m_blurRadius = 0;
    double m_saturation = 1;
    QColor m_tint = Qt::transparent;
};
