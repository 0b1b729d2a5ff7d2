/*
 * Drives a recording level display in one of three looks fixed at construction: unit images lit in
 * tag order, a bars equalizer, or a waveform fed by its own metering recorder. For unit images a
 * single-shot timer asks the delegate for a level, lights that many units and rearms itself,
 * forming a chain that start begins and stop breaks. The waveform look reads the recorder's power
 * at the display's refresh interval and hands a 0 to 1 level to the wave view, which lives in a
 * container kept laid out on resize.
 */
#include "ui/KLVuMeter.h"

#include "platform/audio/MeteringRecorder.h"
#include "platform/ui/EqualizerBarsView.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/WaveformView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {
// The unit-image polling period; each tick rearms the single-shot timer, so this is the spacing
// between level reads.
constexpr int kTickMs = 50;

int displayRefreshMs()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 0.0;
    // One frame in milliseconds: 60 Hz gives lround(16.67) = 17; no primary screen or a rate under
    // 1 Hz gives 16.
    return rate >= 1.0 ? std::max(1, int(std::lround(1000.0 / rate))) : 16;
}
}

KLVuMeter::KLVuMeter(int vuMeterType, const QList<QLabel*>& volumeUnits, KLVuMeterDelegate* delegate, QObject* parent)
    : QObject(parent),
      m_vuMeterType(vuMeterType)
{
    for (QLabel* unit : sortVolumeUnits(volumeUnits))
        m_orderedVolumeUnits << unit;
    setDelegate(delegate);
    m_tick.setSingleShot(true);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &KLVuMeter::updateVUMeter);
}

KLVuMeter::KLVuMeter(int vuMeterType, QWidget* container, int numberOfBars, QObject* parent)
    : QObject(parent),
      m_vuMeterType(vuMeterType)
{
    m_tick.setSingleShot(true);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &KLVuMeter::updateVUMeter);
    if (vuMeterType == Waveform) {
        // Without a microphone there is no recorder, and the recorder's steps do nothing.
        m_recorder = MeteringRecorder::make(44100, 2);
        // This timer repeats and starts at once, so updateMeters runs from construction on,
        // reading channel 0 of the 2-channel recorder.
        m_displayLink.setInterval(displayRefreshMs());
        connect(&m_displayLink, &QTimer::timeout, this, &KLVuMeter::updateMeters);
        m_displayLink.start();
        if (container) {
            m_container = container;
            container->installEventFilter(this);
            auto* wave = new WaveformView(QRect(0, 0, container->width(), container->height()), container);
            wave->setObjectName(QStringLiteral("vuMeterWave"));
            wave->setWaveColor(Qt::white);
            wave->setPrimaryWaveLineWidth(3.0);
            wave->setSecondaryWaveLineWidth(1.0);
            wave->setBackgroundColor(Qt::black);
            wave->setAttribute(Qt::WA_TransparentForMouseEvents);
            wave->hide();
            m_wave = wave;
        }
        return;
    }
    if (!container)
        return;
    m_container = container;
    container->installEventFilter(this);
    auto* equalizer = new EqualizerBarsView(numberOfBars, container);
    equalizer->setObjectName(QStringLiteral("vuMeterEqualizer"));
    equalizer->hide();
    m_equalizer = equalizer;
    layOutInContainer();
}

void KLVuMeter::layOutInContainer()
{
    if (!m_container)
        return;
    if (m_equalizer) {
        const int w = m_equalizer->width();
        const int h = m_equalizer->height();
        // Centres the bars at their own size: a 320x100 container and 200x40 bars give x = 60, y =
        // 30.
        m_equalizer->setGeometry(int((m_container->width() - w) * 0.5), int((m_container->height() - h) * 0.5), w, h);
    }
    if (m_wave)
        m_wave->setGeometry(0, 0, m_container->width(), m_container->height());
}

bool KLVuMeter::eventFilter(QObject* watched, QEvent* event)
{
    // Re-lays out after each resize; the base filter returns false, so the event still reaches the
    // container.
    if (watched == m_container && event->type() == QEvent::Resize)
        layOutInContainer();
    return QObject::eventFilter(watched, event);
}

KLVuMeter::~KLVuMeter()
{
    // A meter that is replaced takes its views with it: they would pile up in their container otherwise.
    delete m_equalizer.data();
    delete m_wave.data();
}

QList<QLabel*> KLVuMeter::sortVolumeUnits(const QList<QLabel*>& units)
{
    QList<QLabel*> sorted = units;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QLabel* a, const QLabel* b) { return Outlets::tag(a) < Outlets::tag(b); });
    return sorted;
}

QList<QLabel*> KLVuMeter::orderedVolumeUnits() const
{
    QList<QLabel*> units;
    for (const auto& unit : m_orderedVolumeUnits)
        units << unit.data();
    return units;
}

void KLVuMeter::setVUMeterActiveUnits(int count)
{
    // Hides every unit first, then shows the first count in tag order; a count past the list
    // lights all, and 0 or less lights none.
    hideVuMeterUnits();
    for (int i = 0; i < count && i < m_orderedVolumeUnits.size(); ++i)
        if (QLabel* unit = m_orderedVolumeUnits[i])
            unit->show();
}

void KLVuMeter::hideVuMeterUnits()
{
    for (const auto& unit : std::as_const(m_orderedVolumeUnits))
        if (unit)
            unit->hide();
}

int KLVuMeter::activeUnitsForLevel(float level)
{
    if (!std::isfinite(level) || level < 0.0f)
        return 0;
    // Clamps at 1000 and truncates before the integer division by 5: a level of 37.5 gives 37 / 5
    // = 7 units, 1000 or more gives 200; NaN, infinities and negatives give 0.
    return int(std::min(level, 1000.0f)) / 5;
}

void KLVuMeter::updateVUMeter()
{
    KLVuMeterDelegate* source = delegate();
    setVUMeterActiveUnits(activeUnitsForLevel(source ? source->audioLevelForVuMeter() : 0.0f));
    // Rearms only after the update, so a slow update delays the next tick instead of stacking
    // ticks.
    m_tick.start();
}

void KLVuMeter::updateMeters()
{
    if (!m_recorder)
        return;
    m_recorder->updateMeters();
    const double level = normalizedPowerLevelFromDecibels(m_recorder->averagePowerForChannel(0));
    if (m_wave)
        m_wave->updateWithLevel(level);
}

double KLVuMeter::normalizedPowerLevelFromDecibels(double decibels)
{
    // Below -60 dB counts as silence, and so does exactly 0 dB.
    if (decibels < -60.0 || decibels == 0.0)
        return 0.0;
    // Maps -60 dB (amplitude 0.001) to 0 and full scale to about 1; then the square root lifts
    // quiet levels: -20 dB gives 0.1, scaled 0.0991, result about 0.315.
    const float amplitude = std::pow(10.0f, float(decibels) * 0.05f);
    // At -60 the difference rounds to a hair below zero in single precision.
    const float scaled = std::max(0.0f, (amplitude - 0.001f) * 1.001001f);
    return double(std::sqrt(scaled));
}

void KLVuMeter::start()
{
    switch (m_vuMeterType) {
    case UnitImages:
        m_tick.start(); // a pending tick is replaced, never doubled
        break;
    case EqualizerBars:
        if (m_equalizer)
            m_equalizer->start();
        break;
    case Waveform:
        if (m_wave)
            m_wave->show();
        if (m_recorder) {
            m_recorder->prepareToRecord();
            m_recorder->setMeteringEnabled(true);
            m_recorder->record();
        }
        break;
    default:
        break;
    }
}

void KLVuMeter::stop()
{
    switch (m_vuMeterType) {
    case UnitImages:
        // Stopping the chain before hiding keeps a pending tick from relighting units afterwards.
        m_tick.stop();
        hideVuMeterUnits();
        break;
    case EqualizerBars:
        if (m_equalizer) {
            m_equalizer->hide();
            m_equalizer->stop();
        }
        break;
    case Waveform:
        if (m_wave)
            m_wave->hide();
        if (m_recorder)
            m_recorder->stop();
        break;
    default:
        break;
    }
}

KLVuMeterDelegate* KLVuMeter::delegate() const
{
    // A QObject delegate is followed through m_delegateObject, so once that reads null the stored
    // raw pointer is not handed out.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void KLVuMeter::setDelegate(KLVuMeterDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}
