// The yardstick of the start-up benchmark: an empty Qt Widgets window of the app's size, shown, which quits after
// its first paint exactly as the app does with --quit-after-first-frame. It links Qt Widgets alone.
#include "app/FirstFrameReport.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {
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
                    FirstFrameReport::print();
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
    QWidget window;
    window.resize(1024, 720);
    FirstPaintWatcher watcher(&window);
    app.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
