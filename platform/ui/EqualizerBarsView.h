#pragma once
#include <QList>
#include <QTimer>
#include <QWidget>

// A row of vertical bars that rise and fall while started: a sign that the microphone is live, not a measure.
// It takes its own size from the number of bars.
class EqualizerBarsView : public QWidget {
    Q_OBJECT
public:
    explicit EqualizerBarsView(int numberOfBars, QWidget* parent = nullptr);

    int numberOfBars() const { return int(m_heights.size()); }
    // Shows the view and animates its bars.
    void start();
    // Ends the animation; the bars stay where they are.
    void stop();
    bool isAnimating() const { return m_animation.isActive(); }

    static constexpr int kBarWidth = 6;
    static constexpr int kBarSpacing = 4;
    static constexpr int kHeight = 32;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step();

    QList<double> m_heights; // 0…1 of the view's height
    QTimer m_animation;
    int m_phase = 0;
};
