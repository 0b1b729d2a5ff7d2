/*
 * Table-driven check of MeteringRecorder::averagePower over 441 interleaved stereo frames, reading
 * channel 0 only, each within 0.05 dB; a null buffer of zero frames gives the -160 floor.
 */
#include "platform/audio/MeteringRecorder.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Average power of channel 0 of interleaved 16-bit samples, in decibels of full scale.
TEST(MeteringRecorderTest, AveragePowerOfTheFirstChannel)
{
    struct Case {
        const char* name;
        qint16 left;
        qint16 right;
        float decibels;
    };
    // Expected values follow 20·log10 of the level over 32768: 16384 gives about -6.02, a level of
    // 1 about -90.31.
    const Case cases[] = {
        {"silence", 0, 0, -160.0f},           {"full scale", -32768, 0, 0.0f},
        {"half scale", 16384, 32767, -6.02f}, {"the second channel is not read", 0, 32767, -160.0f},
        {"one step", 1, 0, -90.31f},
    };
    for (const Case& c : cases) {
        std::vector<qint16> samples;
        for (int i = 0; i < 441; ++i) {
            // Channel 0 alternates between -left and +left, so a level of either sign must measure
            // alike.
            samples.push_back(i % 2 ? c.left : qint16(-c.left));
            samples.push_back(c.right);
        }
        EXPECT_NEAR(MeteringRecorder::averagePower(samples.data(), 441, 2, 0), c.decibels, 0.05) << c.name;
    }
    EXPECT_EQ(MeteringRecorder::averagePower(nullptr, 0, 2, 0), -160.0f);
}

}
