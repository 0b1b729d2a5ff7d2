/*
 * Draws moving sine waves scaled by a level. updateWithLevel clamps the level and steps a shared
 * phase, and each repaint fills the background and then draws five waves from that level and
 * phase.
 */
#include "platform/ui/WaveformView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kWaves = 5;
constexpr double kFrequency = 1.5;
constexpr double kPhaseShift = -0.15;
constexpr double kIdleAmplitude = 0.01;
}

WaveformView::WaveformView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WaveformView::setWaveColor(const QColor& color)
{
    m_waveColor = color;
    update();
}

void WaveformView::setPrimaryWaveLineWidth(double width)
{
    m_primaryWidth = width;
    update();
}

void WaveformView::setSecondaryWaveLineWidth(double width)
{
    m_secondaryWidth = width;
    update();
}

void WaveformView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void WaveformView::updateWithLevel(double level)
{
    // A non-finite level, such as NaN, becomes 0 so the drawing stays defined.
    m_level = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    m_phase += kPhaseShift;
    update();
}

void WaveformView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const double middle = h / 2.0;
    const double maxAmplitude = h / 2.0 - 4.0;
    // At silence a faint wave is still drawn at amplitude 0.01.
    const double amplitude = std::max(m_level, kIdleAmplitude);
    for (int i = 0; i < kWaves; ++i) {
        // The first wave is the primary one; the others fade and flatten behind it.
        const double progress = 1.0 - double(i) / kWaves;
        // The height factor falls with i: progress 1, 0.8, 0.6, 0.4 and 0.2 give 1, 0.7, 0.4, 0.1
        // and -0.2, so the last wave is mirrored.
        const double normedAmplitude = (1.5 * progress - 0.5) * amplitude;
        QColor color = m_waveColor;
        // A secondary wave's opacity is 0.1 plus 2/9 of its progress, about 0.28 for the second
        // wave.
        color.setAlphaF(i == 0 ? 1.0 : progress / 3.0 * 2.0 / 3.0 + 0.1);
        painter.setPen(QPen(color, i == 0 ? m_primaryWidth : m_secondaryWidth));
        QPainterPath path;
        for (double x = 0; x <= w; x += 2.0) {
            // The parabola is 1 at the centre and 0 at both edges; at x = w/4 it is 0.75.
            const double scaling = -std::pow(x / (w / 2.0) - 1.0, 2.0) + 1.0; // the ends stay on the middle line
            const double y =
                scaling * maxAmplitude * normedAmplitude * std::sin(2 * M_PI * (x / w) * kFrequency + m_phase) + middle;
            if (x == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        painter.drawPath(path);
    }
}
