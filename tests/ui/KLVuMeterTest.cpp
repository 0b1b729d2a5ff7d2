#include "support/TestEnvironment.h"

#include "platform/ui/EqualizerBarsView.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/WaveformView.h"
#include "ui/KLVuMeter.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

class FixedLevel : public QObject, public KLVuMeterDelegate {
public:
    float level = 0.0f;
    int asked = 0;
    float audioLevelForVuMeter() override
    {
        ++asked;
        return level;
    }
};

class KLVuMeterTest : public AppTest {
protected:
    // Unit images made out of tag order: tags 3, 1, 4, 2, 6, 5.
    void makeUnits()
    {
        for (int tag : {3, 1, 4, 2, 6, 5}) {
            auto* unit = new QLabel(&root);
            Outlets::setTag(unit, tag);
            unit->show();
            units << unit;
        }
    }
    QList<int> litTags() const
    {
        QList<int> tags;
        for (QLabel* unit : KLVuMeter::sortVolumeUnits(units))
            if (unit->isVisibleTo(&root))
                tags << Outlets::tag(unit);
        return tags;
    }
    QWidget root;
    QList<QLabel*> units;
    FixedLevel source;
};

// The level runs from 0 (silence) to 90 (full scale): one unit per 5, lit in tag order, never more than exist.
TEST_F(KLVuMeterTest, UnitsAreLitByLevelInTagOrder)
{
    makeUnits();
    root.show();
    KLVuMeter meter(KLVuMeter::UnitImages, units, &source);
    EXPECT_EQ(meter.delegate(), &source);
    QList<int> order;
    for (QLabel* unit : meter.orderedVolumeUnits())
        order << Outlets::tag(unit);
    EXPECT_EQ(order, (QList<int>{1, 2, 3, 4, 5, 6}));

    const std::vector<std::pair<float, QList<int>>> cases{
        {0.0f, {}},   {4.9f, {}}, {5.0f, {1}}, {14.9f, {1, 2}}, {25.0f, {1, 2, 3, 4, 5}}, {90.0f, {1, 2, 3, 4, 5, 6}},
        {-90.0f, {}}, {NAN, {}},
    };
    for (const auto& [level, lit] : cases) {
        source.level = level;
        meter.updateVUMeter();
        EXPECT_EQ(litTags(), lit) << level;
    }
    meter.stop();
    EXPECT_TRUE(litTags().isEmpty());
    EXPECT_FALSE(meter.isTickPending());
    meter.stop(); // with none lit
    EXPECT_TRUE(litTags().isEmpty());
    meter.setVUMeterActiveUnits(-1);
    EXPECT_TRUE(litTags().isEmpty());
}

// start polls every 0.05 s with one tick pending, however often it is called; stop ends the polling.
TEST_F(KLVuMeterTest, TwoStartsLeaveOneTickPending)
{
    makeUnits();
    KLVuMeter meter(KLVuMeter::UnitImages, units, &source);
    source.level = 30.0f;
    QElapsedTimer clock;
    clock.start();
    meter.start();
    meter.start();
    EXPECT_TRUE(meter.isTickPending());
    EXPECT_EQ(source.asked, 0) << "the first tick comes after 0.05 s";
    while (source.asked < 6 && clock.elapsed() < 30000)
        QTest::qWait(5);
    // One chain of ticks asks at most once per 0.05 s; two chains would ask twice as often.
    EXPECT_GE(source.asked, 6);
    EXPECT_LE(source.asked, clock.elapsed() / 50 + 1);
    meter.stop();
    const int asked = source.asked;
    QTest::qWait(120);
    EXPECT_EQ(source.asked, asked);
    EXPECT_FALSE(meter.isTickPending());
}

TEST_F(KLVuMeterTest, PowerLevelFormulaAtItsEdges)
{
    const std::vector<std::pair<double, double>> cases{
        {-60.1, 0.0}, {-160.0, 0.0},   {0.0, 0.0},
        {-60.0, 0.0}, {-0.01, 0.9989}, {-20.0, std::sqrt((0.1 - 0.001) * 1.001001)},
    };
    for (const auto& [decibels, level] : cases)
        EXPECT_NEAR(KLVuMeter::normalizedPowerLevelFromDecibels(decibels), level, 1e-3) << decibels;
    EXPECT_GE(KLVuMeter::normalizedPowerLevelFromDecibels(-59.99), 0.0);
}

// The bars sit centred in their container, hidden until start, and stay centred as it resizes.
TEST_F(KLVuMeterTest, EqualizerBarsAreCentredAndHiddenUntilStarted)
{
    QWidget container;
    container.resize(300, 200);
    container.show();
    KLVuMeter meter(KLVuMeter::EqualizerBars, &container, 5);
    EqualizerBarsView* bars = meter.equalizer();
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->parentWidget(), &container);
    EXPECT_EQ(bars->numberOfBars(), 5);
    EXPECT_EQ(bars->geometry().center(), container.rect().center());
    EXPECT_FALSE(bars->isVisible());
    meter.start();
    EXPECT_TRUE(bars->isVisible());
    EXPECT_TRUE(bars->isAnimating());
    container.resize(500, 120);
    EXPECT_EQ(bars->geometry().center(), container.rect().center());
    meter.stop();
    EXPECT_FALSE(bars->isVisible());
    EXPECT_FALSE(bars->isAnimating());
}

// The waveform covers its container in its look, follows the display refresh, and goes with its meter.
TEST_F(KLVuMeterTest, WaveformCoversItsContainerAndGoesWithItsMeter)
{
    QWidget button;
    button.resize(64, 64);
    button.show();
    auto meter = std::make_unique<KLVuMeter>(KLVuMeter::Waveform, &button, 0);
    QPointer<WaveformView> wave = meter->wave();
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->geometry(), button.rect());
    EXPECT_EQ(wave->waveColor(), QColor(Qt::white));
    EXPECT_EQ(wave->backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(wave->primaryWaveLineWidth(), 3.0);
    EXPECT_EQ(wave->secondaryWaveLineWidth(), 1.0);
    EXPECT_TRUE(wave->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(wave->isVisible());
    EXPECT_TRUE(meter->isDisplayLinkRunning());
    meter->start(); // with or without a microphone
    EXPECT_TRUE(wave->isVisible());
    meter->stop();
    EXPECT_FALSE(wave->isVisible());
    meter.reset();
    EXPECT_FALSE(wave) << "the meter takes its view with it";
    EXPECT_TRUE(button.findChildren<QWidget*>().isEmpty());
}

TEST_F(KLVuMeterTest, ATypeNoEditionMakesIgnoresStartAndStop)
{
    QWidget container;
    KLVuMeter meter(3, &container, 5);
    meter.start();
    meter.stop();
    EXPECT_FALSE(meter.wave());
    EXPECT_FALSE(meter.isTickPending());
    EXPECT_FALSE(meter.isDisplayLinkRunning());
    // Type 3 builds bars, as every type but 2 does; they stay hidden.
    ASSERT_TRUE(meter.equalizer());
    EXPECT_FALSE(meter.equalizer()->isVisibleTo(&container));
}

}
