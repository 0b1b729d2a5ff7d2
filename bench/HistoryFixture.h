#pragma once
#include "support/SampleHistory.h"

// The long history the benchmarks compare with an empty one.
inline void writeSampleHistory(int pairs)
{
    writeSampleHistory(pairs, QStringLiteral("Where is the station number %1, please?"),
                       QStringLiteral("¿Dónde está la estación número %1, por favor?"));
}
