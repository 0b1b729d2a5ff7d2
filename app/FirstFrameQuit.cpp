/*
 * Quits once the application's first paint event of any object has arrived, with no check on which
 * window painted. A zero-delay timer defers the report and the quit until control returns to the
 * event loop.
 */
#include "app/FirstFrameQuit.h"

#include "app/FirstFrameReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace {
void reportAndQuit()
{
    FirstFrameReport::print();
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
        // The base filter does not consume the event, so the paint goes on to its target.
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
