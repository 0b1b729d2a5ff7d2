// The yardstick of the start-up benchmark: a bare Qt Widgets window of the app's size with a label, which quits
// after its first paint exactly as the app does with --quit-after-first-frame. It links Qt Widgets alone.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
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

class FirstPaintWatcher : public QObject {
public:
    explicit FirstPaintWatcher(QWidget* window) : m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            m_seen = true;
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
        return false;
    }

private:
    QWidget* m_window;
    bool m_seen = false;
};
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* label = new QLabel(QStringLiteral("Dragoman"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 720);
    FirstPaintWatcher watcher(&window);
    app.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
