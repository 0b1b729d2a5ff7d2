/*
 * Renders a widget onto a paint device that keeps no pixels; its engine collects the text runs and
 * image sizes the painter hands it into a DrawnText. of() first turns off every enabled graphics
 * effect in the widget tree, because an effect would paint the widget as one image and hide its
 * text. It then renders through a short-lived device and painter, and turns the effects back on.
 */
#include "DrawnText.h"

#include <QGraphicsEffect>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {
class RecordingEngine : public QPaintEngine {
public:
    // Claiming every feature lets the painter pass text items and images straight to these
    // overrides rather than breaking them into paths, which are dropped below.
    explicit RecordingEngine(DrawnText& drawn) : QPaintEngine(QPaintEngine::AllFeatures), m_drawn(drawn) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawTextItem(const QPointF&, const QTextItem& item) override { m_drawn.text += item.text(); }
    // Only sizes are kept, so two images of equal size cannot be told apart.
    void drawPixmap(const QRectF&, const QPixmap& pixmap, const QRectF&) override { m_drawn.images << pixmap.size(); }
    void drawImage(const QRectF&, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override
    {
        m_drawn.images << image.size();
    }
    void drawTiledPixmap(const QRectF&, const QPixmap& pixmap, const QPointF&) override
    {
        m_drawn.images << pixmap.size();
    }
    // Paths and polygons record nothing: rules, frames and backgrounds stay out of the result.
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}

private:
    DrawnText& m_drawn;
};

// A screen-like surface of the widget's size that keeps no pixels, only what was drawn.
class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(DrawnText& drawn, QSize size) : m_engine(drawn), m_size(size) {}
    ~RecordingDevice() override = default;
    // paintEngine() is const but must hand out a writable engine, which is why m_engine is
    // mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres at 96 dots per inch (25.4 mm per 96 px), in integer arithmetic: a
            // 420-pixel width gives 106680 / 960 = 111.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable RecordingEngine m_engine;
    QSize m_size;
};
}

DrawnText DrawnText::of(QWidget* widget, const QRegion& region)
{
    DrawnText drawn;
    if (!widget)
        return drawn;
    // An effect (a shadow, a fade) draws what the widget paints as an image of it: it stands aside meanwhile.
    QList<QGraphicsEffect*> effects;
    // The whole tree is searched, since a child's effect would also swallow what that child draws.
    QList<QWidget*> widgets = widget->findChildren<QWidget*>();
    widgets.prepend(widget);
    for (QWidget* each : widgets)
        if (QGraphicsEffect* effect = each->graphicsEffect(); effect && effect->isEnabled()) {
            effect->setEnabled(false);
            effects << effect;
        }
    {
        // The size is at least 1×1, so a widget that has not been laid out still gets a usable
        // device. The inner scope ends the painter before the effects are turned back on.
        RecordingDevice device(drawn, widget->size().expandedTo(QSize(1, 1)));
        QPainter painter(&device);
        // An empty region renders the whole widget; children are drawn by render's default flags.
        widget->render(&painter, QPoint(), region);
    }
    for (QGraphicsEffect* effect : effects)
        effect->setEnabled(true);
    return drawn;
}
