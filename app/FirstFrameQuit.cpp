#include "app/FirstFrameQuit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace {
// The process's peak resident memory so far (VmHWM), in KiB; 0 when it cannot be read.
long peakKib()
{
    long kib = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
                break;
        std::fclose(status);
    }
    return kib;
}

void reportAndQuit()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("first-frame-ns %lld peak-kib %ld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()), peakKib());
    std::fflush(stdout);
    QCoreApplication::quit();
}

class FirstPaintWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued: the frame being painted is finished and shown before the loop ends.
            QTimer::singleShot(0, QCoreApplication::instance(), &reportAndQuit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
}

void quitAfterFirstFrame()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaintWatcher(app));
}
