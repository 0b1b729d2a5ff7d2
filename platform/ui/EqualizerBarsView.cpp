/*
 * Draws a fixed row of rounded bars whose heights a 90 ms timer redraws at random. The constructor
 * sizes the widget from the bar count, step sets new heights and repaints, and paintEvent draws
 * each bar up from the bottom edge.
 */
#include "platform/ui/EqualizerBarsView.h"

#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

EqualizerBarsView::EqualizerBarsView(int numberOfBars, QWidget* parent) : QWidget(parent)
{
    const int bars = std::max(0, numberOfBars);
    m_heights = QList<double>(bars, 0.2);
    // Gaps fall only between bars: five bars make 5·6 + 4·4 = 46 pixels.
    const int width = bars > 0 ? bars * kBarWidth + (bars - 1) * kBarSpacing : 0;
    setFixedSize(width, kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation.setInterval(90);
    connect(&m_animation, &QTimer::timeout, this, &EqualizerBarsView::step);
}

void EqualizerBarsView::start()
{
    show();
    raise();
    if (!m_animation.isActive())
        m_animation.start();
}

void EqualizerBarsView::stop() { m_animation.stop(); }

void EqualizerBarsView::step()
{
    ++m_phase;
    for (double& height : m_heights)
        height = 0.15 + 0.85 * QRandomGenerator::global()->bounded(1.0);
    update();
}

void EqualizerBarsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    for (int i = 0; i < m_heights.size(); ++i) {
        const double barHeight = std::max(2.0, m_heights[i] * height());
        const QRectF bar(i * (kBarWidth + kBarSpacing), height() - barHeight, kBarWidth, barHeight);
        painter.drawRoundedRect(bar, 2, 2);
    }
}
