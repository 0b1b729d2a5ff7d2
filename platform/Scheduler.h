#pragma once
#include <QObject>
#include <functional>

// Deferred calls on the main run loop. A call bound to a context object is dropped when that object is destroyed.
namespace Scheduler {
void after(double seconds, const QObject* context, std::function<void()> call);
}
