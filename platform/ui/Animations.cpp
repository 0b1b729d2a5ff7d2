#include "platform/ui/Animations.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QWidget>

namespace Animations {

namespace {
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
    auto* snapshot = new QLabel(view);
    snapshot->setObjectName(QStringLiteral("CrossDissolveSnapshot"));
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    snapshot->setPixmap(view->grab());
    snapshot->setGeometry(view->rect());
    if (change)
        change();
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
