#pragma once
#include "platform/ui/EqualizerBarsView.h"
#include "platform/ui/WaveformView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class MeteringRecorder;
class QLabel;
class QWidget;

// The source of the input level of a unit meter.
class KLVuMeterDelegate {
public:
    virtual ~KLVuMeterDelegate() = default;
    // The current input level: 0 for silence (or no dictation) up to 90 at full scale.
    virtual float audioLevelForVuMeter() = 0;
};

// Shows that the microphone is live while a dictation records. It is no view itself: it acts on the views
// it is given or that it adds to a given container, and removes the views it added when it goes.
// Type 0 lights unit images by the delegate's level, type 1 animates equalizer bars, type 2 draws a waveform
// from a metering recorder of its own; any other type does nothing.
class KLVuMeter : public QObject {
    Q_OBJECT
public:
    enum Type { UnitImages = 0, EqualizerBars = 1, Waveform = 2 };

    // initWithVuMeterType:volumeUnits:delegate:
    KLVuMeter(int vuMeterType, const QList<QLabel*>& volumeUnits, KLVuMeterDelegate* delegate,
              QObject* parent = nullptr);
    // initWithVuMeterType:equalizerView:numberOfBars: — type 2 builds the waveform, any other the bars.
    KLVuMeter(int vuMeterType, QWidget* container, int numberOfBars, QObject* parent = nullptr);
    ~KLVuMeter() override;

    static QList<QLabel*> sortVolumeUnits(const QList<QLabel*>& units);
    void setVUMeterActiveUnits(int count);
    void hideVuMeterUnits();
    void updateVUMeter();
    void updateMeters();
    static double normalizedPowerLevelFromDecibels(double decibels);
    // The units a level lights: one per 5 of the level, none for a level below 5.
    static int activeUnitsForLevel(float level);

    void start();
    void stop();

    int vuMeterType() const { return m_vuMeterType; }
    KLVuMeterDelegate* delegate() const;
    void setDelegate(KLVuMeterDelegate* delegate);
    QList<QLabel*> orderedVolumeUnits() const;
    EqualizerBarsView* equalizer() const { return m_equalizer; }
    WaveformView* wave() const { return m_wave; }
    MeteringRecorder* recorder() const { return m_recorder.get(); }
    // Whether the next unit tick is scheduled.
    bool isTickPending() const { return m_tick.isActive(); }
    // Whether the waveform follows the display refresh.
    bool isDisplayLinkRunning() const { return m_displayLink.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bars stay centred in their container, the waveform covers its container, as the container resizes.
    void layOutInContainer();

    int m_vuMeterType = 0;
    QPointer<QWidget> m_container;
    KLVuMeterDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QList<QPointer<QLabel>> m_orderedVolumeUnits;
    QPointer<EqualizerBarsView> m_equalizer;
    QPointer<WaveformView> m_wave;
    std::unique_ptr<MeteringRecorder> m_recorder;
    QTimer m_tick;        // type 0: the next poll of the level
    QTimer m_displayLink; // type 2: the waveform's refresh
};
