#include "platform/ui/Animations.h"

#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QWidget>
#include <algorithm>

namespace Animations {

namespace {
// The part of a view whose look differs between two pictures of it, in the view's coordinates.
QRect changedRect(const QPixmap& before, const QPixmap& after)
{
    const QImage a = before.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage b = after.toImage().convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size())
        return QRect(QPoint(0, 0), before.deviceIndependentSize().toSize());
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (rowA[x] != rowB[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
    }
    if (right < 0)
        return {};
    const qreal ratio = before.devicePixelRatio();
    return QRectF(QPointF(left, top) / ratio, QPointF(right + 1, bottom + 1) / ratio).toAlignedRect();
}

// The innermost widget of the view that holds the whole of `area`, the view itself at the least.
QWidget* holderOf(QWidget* view, const QRect& area)
{
    QWidget* holder = view->childAt(area.center());
    while (holder && holder != view && !QRect(holder->mapTo(view, QPoint(0, 0)), holder->size()).contains(area))
        holder = holder->parentWidget();
    return holder ? holder : view;
}

QGraphicsOpacityEffect* opacityEffect(QWidget* view)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(1.0);
        view->setGraphicsEffect(effect);
    }
    return effect;
}
}

double alpha(const QWidget* view)
{
    if (!view)
        return 0.0;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void setAlpha(QWidget* view, double value)
{
    if (view)
        opacityEffect(view)->setOpacity(value);
}

void fade(QWidget* view, double from, double to, double seconds)
{
    if (!view)
        return;
    QGraphicsOpacityEffect* effect = opacityEffect(view);
    // A new fade replaces one still running on the same view.
    for (auto* running : effect->findChildren<QPropertyAnimation*>()) {
        running->stop();
        running->deleteLater(); // a stopped animation never finishes, so it would not delete itself
    }
    effect->setOpacity(from);
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(static_cast<int>(seconds * 1000));
    QObject::connect(animation, &QPropertyAnimation::finished, animation, &QObject::deleteLater);
    animation->start();
}

void crossDissolve(QWidget* view, double seconds, const std::function<void()>& change)
{
    if (!view) {
        if (change)
            change();
        return;
    }
    if (!view->isVisible() || view->size().isEmpty()) {
        if (change)
            change();
        return;
    }
    const QPixmap before = view->grab();
    if (change)
        change();
    const QRect changed = changedRect(before, view->grab());
    if (changed.isEmpty())
        return;
    // Only the old look of what changed fades, over the widget that holds it: when the layout moves things while
    // the dissolve runs, it moves along, and nothing else of the old look lingers where it no longer is.
    QWidget* holder = holderOf(view, changed);
    auto* snapshot = new QLabel(holder);
    snapshot->setObjectName(QStringLiteral("CrossDissolveSnapshot"));
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    const qreal ratio = before.devicePixelRatio();
    QPixmap old =
        before.copy(QRectF(QPointF(changed.topLeft()) * ratio, QSizeF(changed.size()) * ratio).toAlignedRect());
    old.setDevicePixelRatio(ratio);
    snapshot->setPixmap(old);
    snapshot->setGeometry(QRect(holder->mapFrom(view, changed.topLeft()), changed.size()));
    snapshot->show();
    snapshot->raise();
    auto* effect = new QGraphicsOpacityEffect(snapshot);
    snapshot->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", snapshot);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(static_cast<int>(seconds * 1000));
    QObject::connect(animation, &QPropertyAnimation::finished, snapshot, &QObject::deleteLater);
    animation->start();
}

}
