#pragma once
#include <QColor>
#include <QWidget>

// Waves whose height follows a level from 0 to 1: one primary wave and fainter secondary ones behind it,
// moving a little at every update.
class WaveformView : public QWidget {
    Q_OBJECT
public:
    explicit WaveformView(const QRect& frame, QWidget* parent = nullptr);

    void setWaveColor(const QColor& color);
    QColor waveColor() const { return m_waveColor; }
    void setPrimaryWaveLineWidth(double width);
    double primaryWaveLineWidth() const { return m_primaryWidth; }
    void setSecondaryWaveLineWidth(double width);
    double secondaryWaveLineWidth() const { return m_secondaryWidth; }
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }

    // Redraws the waves at a level from 0 to 1 (values outside are bounded).
    void updateWithLevel(double level);
    double level() const { return m_level; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_waveColor = Qt::white;
    QColor m_backgroundColor = Qt::black;
    double m_primaryWidth = 3.0;
    double m_secondaryWidth = 1.0;
    double m_level = 0.0;
    double m_phase = 0.0;
};
