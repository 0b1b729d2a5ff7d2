/*
 * Measures start-up up to the first frame of one window. An event filter on the whole application
 * waits for the first paint of any widget inside that window. It then queues a call that prints
 * the steady-clock time and the peak resident memory, and exits the event loop with code 0.
 */
#include "app/FirstFrameExit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace {
// The process's peak resident memory so far (VmHWM), in KiB; 0 when it cannot be read.
long peakKib()
{
    long kib = 0;
    // If the status file cannot be opened or has no VmHWM line, kib stays 0.
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
                break;
        std::fclose(status);
    }
    return kib;
}

class FirstPaintWatcher : public QObject {
public:
    // Parented to the application object, so the filter lives as long as the application does.
    // m_window is a QPointer, so a deleted window reads as null and stops matching.
    explicit FirstPaintWatcher(QWidget* window) : QObject(QCoreApplication::instance()), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Child widgets get paint events of their own, so the check goes through window() and
        // accepts a paint of any widget inside the watched window.
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType() && m_window
            && static_cast<QWidget*>(watched)->window() == m_window) {
            m_seen = true;
            // Queued: the frame is flushed to the screen once every widget of this paint is done.
            QMetaObject::invokeMethod(
                this,
                [] {
                    const auto now = std::chrono::steady_clock::now().time_since_epoch();
                    std::printf(
                        "first-frame-ns %lld peak-kib %ld\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                        peakKib());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        // Never consumes the event: the paint still reaches its widget.
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_seen = false;
};
}

void exitAtFirstFrame(QWidget* window)
{
    QCoreApplication::instance()->installEventFilter(new FirstPaintWatcher(window));
}
