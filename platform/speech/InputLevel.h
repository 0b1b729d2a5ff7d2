#pragma once
#include <QtGlobal>
#include <cmath>

// The input level of a block of 16-bit samples: 0 for silence to 90 at full scale. The mean square of the
// samples over 2^30, in decibels, bounded to -90…0, plus 90.
inline float inputLevel(const qint16* samples, qsizetype count)
{
    if (count <= 0)
        return 0.0f;
    double sum = 0.0;
    for (qsizetype i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    const double ratio = sum / static_cast<double>(count) / 1073741824.0;
    const double db = ratio > 0.0 ? 10.0 * std::log10(ratio) : -90.0;
    return static_cast<float>(std::clamp(db, -90.0, 0.0) + 90.0);
}
