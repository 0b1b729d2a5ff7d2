#pragma once
// The conversation table as the main scene of edition GZ has it, on a phone-sized window, with the frames its rows
// are painted in counted: a frame counts only once the window is mapped and the rows were drawn on it.
#include "model/KLNodeManager.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ChatTableView.h"
#include "support/TestEnvironment.h"
#include "ui/ConversationTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <benchmark/benchmark.h>

class PaintedFrames : public QObject {
public:
    explicit PaintedFrames(QWidget* painted) { painted->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

struct ShownTable {
    ShownTable() : table(new ChatTableView(&window)), frames(table->viewport())
    {
        window.resize(420, 780);
        table->setGeometry(0, 0, 420, 780);
        model = ConversationTableModel::attach(table, KLNodeManager::sharedInstance());
        window.show();
        shown = waitForFrameAfter(0);
    }
    // Runs the event loop until the rows were painted in a frame after the first `frame` ones (at once when they
    // were painted already). False when none comes within a second.
    bool waitForFrameAfter(int frame)
    {
        QElapsedTimer waited;
        waited.start();
        while (frames.count() <= frame) {
            if (waited.elapsed() > 1000)
                return false;
            QApplication::processEvents();
        }
        return true;
    }

    QWidget window;
    ChatTableView* table;
    PaintedFrames frames;
    ConversationTableModel* model = nullptr;
    bool shown = false;
};

// The main of a benchmark program that shows windows: a home and settings of its own, the offscreen platform
// unless another one is asked for.
inline int runWindowBenchmarks(int argc, char** argv)
{
    TestEnvironment::isolateHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("DragomanBench"));
    QCoreApplication::setApplicationName(QStringLiteral("DragomanBench"));
    UserDefaults::resetForTesting(TestEnvironment::homePath() + QStringLiteral("/settings.ini"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
