/*
 * Runs the genie effect by hiding the view and animating a snapshot of it instead. run grabs the
 * view, places a GenieOverlay over the view's scene with the view's frame and the rectangle mapped
 * into that scene's coordinates, and drives its progress from a QVariantAnimation. A static table
 * keyed by view holds the running animation, overlay and visibility to restore, so a second call
 * on a view replaces the first. When the animation finishes, the entry goes, the view gets its
 * saved visibility back and completion runs.
 */
#include "platform/ui/GenieTransition.h"

#include "platform/ui/ScreenStack.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>

namespace GenieTransition {

namespace {

// Draws the snapshot of the view squeezed towards the rectangle. Progress 0 is the view in its own frame,
// 1 the view gone into the rectangle.
class GenieOverlay : public QWidget {
public:
    // Frame and rect must already be in the parent's coordinates, since the overlay covers the
    // whole parent.
    GenieOverlay(QWidget* parent, const QPixmap& snapshot, const QRect& frame, const QRect& rect, int edge)
        : QWidget(parent),
          m_snapshot(snapshot),
          m_frame(frame),
          m_rect(rect),
          m_edge(edge)
    {
        setObjectName(QStringLiteral("GenieOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(parent->rect());
    }
    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_snapshot.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const bool rows = m_edge == Top || m_edge == Bottom;
        const double dpr = m_snapshot.devicePixelRatio();
        const int length = rows ? m_frame.height() : m_frame.width();
        // The snapshot is cut into about 90 strips along its length, each at least 1 pixel: a
        // 450-pixel frame gives 5-pixel strips, a 60-pixel one 1-pixel strips.
        const int slice = std::max(1, length / 90);
        const double t = m_progress;
        // The band across the edge moves and narrows evenly; each slice narrows along the edge with a lead
        // for the slices nearest the edge, which gives the funnel shape.
        const double band = t * t;
        for (int at = 0; at < length; at += slice) {
            const int size = std::min(slice, length - at);
            const double along = double(at) / std::max(1, length);
            const bool leadingIsFar = m_edge == Top || m_edge == Left;
            // Distance is 0 for the strip nearest the rectangle's named edge: with Top, the view's
            // bottom strip leads and its top strip trails.
            const double distance = leadingIsFar ? 1.0 - along : along;
            // At t = 0.5 the leading strip is squeezed 0.8 of the way and the trailing one 0.2;
            // the leading strip is fully squeezed at t = 0.625, the trailing one only at t = 1.
            const double squeeze = std::clamp(t * 1.6 - distance * 0.6, 0.0, 1.0);
            QRectF target;
            QRectF source;
            if (rows) {
                const double top = lerp(m_frame.top(), m_rect.top(), band);
                // QRect's bottom and right are the last pixel inside, so +1 gives the outer edge.
                const double bottom = lerp(m_frame.bottom() + 1, m_rect.bottom() + 1, band);
                const double y = top + along * (bottom - top);
                // Each strip keeps its share of the band's current height, so the strips tile the
                // band; the half-pixel floor keeps a collapsed strip drawable.
                const double h = size * (bottom - top) / std::max(1, length);
                const double left = lerp(m_frame.left(), m_rect.left(), squeeze);
                const double right = lerp(m_frame.right() + 1, m_rect.right() + 1, squeeze);
                target = QRectF(left, y, right - left, std::max(h, 0.5));
                // Source coordinates are snapshot device pixels, hence the scale by its device
                // pixel ratio.
                source = QRectF(0, at * dpr, m_frame.width() * dpr, size * dpr);
            } else {
                const double left = lerp(m_frame.left(), m_rect.left(), band);
                const double right = lerp(m_frame.right() + 1, m_rect.right() + 1, band);
                const double x = left + along * (right - left);
                const double w = size * (right - left) / std::max(1, length);
                const double top = lerp(m_frame.top(), m_rect.top(), squeeze);
                const double bottom = lerp(m_frame.bottom() + 1, m_rect.bottom() + 1, squeeze);
                target = QRectF(x, top, std::max(w, 0.5), bottom - top);
                source = QRectF(at * dpr, 0, size * dpr, m_frame.height() * dpr);
            }
            painter.drawPixmap(target, m_snapshot, source);
        }
    }

private:
    static double lerp(double from, double to, double t) { return from + (to - from) * t; }

    QPixmap m_snapshot;
    QRect m_frame;
    QRect m_rect;
    int m_edge;
    double m_progress = 0.0;
};

// The root view of the scene that shows `view`: the child of the screen stack that holds it, else the window.
QWidget* sceneOf(QWidget* view)
{
    QWidget* scene = view;
    while (!scene->isWindow() && scene->parentWidget() && !qobject_cast<ScreenStack*>(scene->parentWidget()))
        scene = scene->parentWidget();
    // A scene's own root view hides while it is drawn: its window draws it.
    return scene == view ? view->window() : scene;
}

struct Running {
    QPointer<QVariantAnimation> animation;
    QPointer<QWidget> overlay;
    bool wasVisible = true;
};

QHash<const QWidget*, Running>& running()
{
    static QHash<const QWidget*, Running> transitions;
    return transitions;
}

void run(QWidget* view, double seconds, const QRect& rect, int edge, bool shrinking, std::function<void()> completion)
{
    if (!view) {
        if (completion)
            completion();
        return;
    }
    // A new transition on the same view replaces the one still running, and keeps the visibility it saved.
    bool wasVisible = !view->isHidden();
    // Disconnecting first means none of the old animation's handlers run: its completion is
    // dropped, and the visibility it saved carries over instead of the view's current hidden
    // state.
    if (auto it = running().find(view); it != running().end()) {
        wasVisible = it->wasVisible;
        if (it->animation) {
            it->animation->disconnect();
            it->animation->stop();
            it->animation->deleteLater();
        }
        if (it->overlay)
            it->overlay->deleteLater();
        running().erase(it);
    }
    QWidget* parent = view->parentWidget();
    GenieOverlay* overlay = nullptr;
    // Without a parent or with an empty size no overlay is made; the view still hides and the
    // animation still times the completion.
    if (parent && !view->size().isEmpty()) {
        // Drawn over the whole scene, so the view can travel out of its own container, but never over a scene
        // presented on top of it.
        QWidget* host = sceneOf(view);
        const QPoint offset = parent->mapTo(host, QPoint(0, 0));
        const QPixmap snapshot = view->grab();
        overlay = new GenieOverlay(host, snapshot, view->geometry().translated(offset), rect.translated(offset),
                                   std::clamp(edge, 0, 3));
        // The overlay starts at the animation's start value, so its first paint already has the
        // right shape.
        overlay->setProgress(shrinking ? 0.0 : 1.0);
        overlay->show();
        overlay->raise();
    }
    view->hide();

    // With an overlay, the overlay owns the animation and deleting it takes the animation along;
    // otherwise the view owns it.
    auto* animation = new QVariantAnimation(overlay ? static_cast<QObject*>(overlay) : view);
    animation->setStartValue(shrinking ? 0.0 : 1.0);
    animation->setEndValue(shrinking ? 1.0 : 0.0);
    animation->setDuration(std::max(0, int(seconds * 1000)));
    animation->setEasingCurve(QEasingCurve::InOutSine);
    QPointer<GenieOverlay> overlayGuard(overlay);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation, [overlayGuard](const QVariant& value) {
        if (overlayGuard)
            overlayGuard->setProgress(value.toDouble());
    });
    QPointer<QWidget> viewGuard(view);
    // A plain pointer, used only to find the table entry, even after the view is gone.
    const QWidget* key = view;
    QObject::connect(animation, &QVariantAnimation::finished, animation,
                     [key, viewGuard, overlayGuard, wasVisible, completion = std::move(completion)] {
                         running().remove(key);
                         if (viewGuard)
                             viewGuard->setVisible(wasVisible);
                         if (overlayGuard)
                             overlayGuard->deleteLater();
                         if (completion)
                             completion();
                     });
    running().insert(view, Running{animation, overlay, wasVisible});
    // A view destroyed mid-transition loses its entry at once, so isRunning doesn't report it and
    // a new widget at the same address starts clean.
    QObject::connect(view, &QObject::destroyed, animation, [key] { running().remove(key); });
    // With an overlay the animation is kept when stopped and goes with the overlay's deleteLater;
    // without one it deletes itself.
    animation->start(overlay ? QAbstractAnimation::KeepWhenStopped : QAbstractAnimation::DeleteWhenStopped);
}

}

void shrink(QWidget* view, double seconds, const QRect& destination, int edge, std::function<void()> completion)
{
    run(view, seconds, destination, edge, true, std::move(completion));
}

void expand(QWidget* view, double seconds, const QRect& start, int edge, std::function<void()> completion)
{
    run(view, seconds, start, edge, false, std::move(completion));
}

// True from run until the finished handler or the view's destruction removes the entry.
bool isRunning(const QWidget* view) { return view && running().contains(view); }

}
