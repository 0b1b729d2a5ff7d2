/*
 * Runs a call once after a delay rounded to milliseconds, zero for negative delays.
 */
#include "platform/Scheduler.h"

#include <QTimer>
#include <cmath>

namespace Scheduler {
void after(double seconds, const QObject* context, std::function<void()> call)
{
    const int ms = seconds <= 0 ? 0 : static_cast<int>(std::lround(seconds * 1000.0));
    QTimer::singleShot(ms, context, std::move(call));
}
}
