#include "platform/ui/FlipTransition.h"

#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>

namespace FlipTransition {

namespace {

// Covers the container with its old look turning away, then its new look turning in.
class FlipOverlay : public QWidget {
public:
    FlipOverlay(QWidget* container, const QPixmap& before, const QPixmap& after, Option option)
        : QWidget(container),
          m_before(before),
          m_after(after),
          m_option(option)
    {
        setObjectName(QStringLiteral("FlipOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(container->rect());
    }
    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const bool firstHalf = m_progress < 0.5;
        // Flip from top: the top edge comes forward, so the turn is a rotation of positive angle about x.
        const double sign = m_option == Option::FlipFromTop ? 1.0 : -1.0;
        const double angle = firstHalf ? sign * 180.0 * m_progress : sign * (180.0 * m_progress - 180.0);
        const QPointF centre = QRectF(rect()).center();
        QTransform transform;
        transform.translate(centre.x(), centre.y());
        transform.rotate(angle, Qt::XAxis);
        transform.translate(-centre.x(), -centre.y());
        painter.setTransform(transform);
        painter.drawPixmap(rect(), firstHalf ? m_before : m_after);
    }

private:
    QPixmap m_before;
    QPixmap m_after;
    Option m_option;
    double m_progress = 0.0;
};

}

void transition(QWidget* container, double seconds, Option option, const std::function<void()>& animations,
                std::function<void()> completion)
{
    if (!container || !container->isVisible() || container->size().isEmpty()) {
        if (animations)
            animations();
        if (completion)
            completion();
        return;
    }
    // A flip still turning on this container ends now: the new one starts from the look it was turning to.
    for (QWidget* old : container->findChildren<QWidget*>(QStringLiteral("FlipOverlay"), Qt::FindDirectChildrenOnly))
        old->hide(), old->deleteLater();
    const QPixmap before = container->grab();
    if (animations)
        animations();
    // Shown and hidden children take their places before the new look is taken.
    if (container->layout())
        container->layout()->activate();
    const QPixmap after = container->grab();
    auto* overlay = new FlipOverlay(container, before, after, option);
    overlay->show();
    overlay->raise();
    auto* animation = new QVariantAnimation(overlay);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(std::max(0, int(seconds * 1000)));
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(animation, &QVariantAnimation::valueChanged, overlay,
                     [overlay](const QVariant& value) { overlay->setProgress(value.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, overlay, [overlay, completion = std::move(completion)] {
        overlay->hide();
        overlay->deleteLater();
        if (completion)
            completion();
    });
    animation->start();
}

}
