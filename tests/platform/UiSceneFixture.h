#pragma once
#include "Eventually.h"
#include "platform/ui/ViewController.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

// A controller that writes every life-cycle call into a shared log as "<scene>.<call>".
class LoggingController : public ViewController {
public:
    explicit LoggingController(QStringList* log) : m_log(log) {}
    QList<StoryboardSegue> preparedSegues;
    QList<QObject*> segueSenders;

    void awakeFromNib() override { note("awakeFromNib"); }
    void viewDidLoad() override { note("viewDidLoad"); }
    void viewWillAppear(bool) override { note("viewWillAppear"); }
    void viewDidAppear(bool) override { note("viewDidAppear"); }
    void viewWillDisappear(bool) override { note("viewWillDisappear"); }
    void viewDidDisappear(bool) override { note("viewDidDisappear"); }
    void prepareForSegue(StoryboardSegue& segue, QObject* sender) override
    {
        note("prepareForSegue");
        preparedSegues.append(segue);
        segueSenders.append(sender);
    }

private:
    void note(const char* call) { m_log->append(objectName() + QLatin1Char('.') + QLatin1String(call)); }
    QStringList* m_log;
};

// Scenes laid out as Qt Designer files in a temporary bundle, controllers that log their life cycle.
class UiSceneTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A .ui scene whose root is a QWidget of that name, with the given child widgets inside a layout.
    static QByteArray scene(const QString& name, const QString& children = {}, const QString& rootProperties = {});
    // A storyboard "Test" in a fresh bundle made of these files (relative to storyboards/Test/).
    void useStoryboard(const std::map<QString, QByteArray>& files);
    // The storyboard's scene as a controller, kept alive until the test ends.
    LoggingController* instantiate(Storyboard& storyboard, const QString& identifier);
    // Keeps a window alive until the test ends.
    template <class W>
    W* keep(W* window)
    {
        m_windows.append(window);
        return window;
    }

    QStringList m_log;
    QList<QPointer<QWidget>> m_windows; // deleted at the end when still alive
};
