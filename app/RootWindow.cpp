#include "app/RootWindow.h"

#include "config/KLConfigurator.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/UserNotices.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ScreenStack.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowTitle.h"
#include "ui/KLViewController.h"
#include "ui/ScreenClasses.h"

#include <QApplication>

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

namespace {
// Holds the window at its least size also where no window manager enforces it (a bare X server lets any client
// resize any window): a smaller size is taken back as soon as it arrives.
class LeastSize : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window && event->type() == QEvent::Resize) {
            const QSize least = window->minimumSize();
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            if (size.width() < least.width() || size.height() < least.height())
                QTimer::singleShot(0, window,
                                   [window] { window->resize(window->size().expandedTo(window->minimumSize())); });
        }
        return false;
    }
};
}

QWidget* makeRootWindow()
{
    registerScreenClasses();
    auto* window = new QMainWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(WindowTitle::fitted(KLConfigurator::sharedInstance()->localize(QStringLiteral("AppName"))));
    auto* stack = new ScreenStack(window);
    window->setCentralWidget(stack);
    // The first screen comes from the main storyboard; it lives as long as the window.
    if (ViewController* first = mainStoryboard()->instantiateInitialViewController()) {
        stack->setRootViewController(first);
    } else {
        qCWarning(lcApp) << "the main storyboard has no initial scene";
        auto* missing = new QLabel(QStringLiteral("The app's screens are missing from its resources."), stack);
        missing->setAlignment(Qt::AlignCenter);
        missing->resize(480, 120);
    }
    // Below its least size a scene would lose controls: Done of the settings, the tool bar's buttons.
    window->setMinimumSize(Device::minimumWindowSize());
    window->installEventFilter(new LeastSize(window));
    // The layout's own size, kept within the screen's free area on a small screen.
    QSize size = Device::isPad() ? QSize(1024, 720) : QSize(420, 780);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    window->resize(size);

    // tools/render-screenshot: a sample pair on the first screen, saved as a picture, then the app quits.
    const QString screenshot = qEnvironmentVariable("DRAGOMAN_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        Scheduler::after(0.5, window, [window, stack, screenshot] {
            KLNode* node = KLNodeManager::sharedInstance()->node();
            node->setCodeL1(QStringLiteral("en_GB"));
            node->setCodeL2(QStringLiteral("fr_FR"));
            node->setText1(QStringLiteral("Where is the nearest train station?"));
            node->setText2(QStringLiteral("Où se trouve la gare la plus proche ?"));
            if (auto* screen = qobject_cast<KLViewController*>(stack->rootViewController()))
                screen->updateUI();
            Scheduler::after(0.5, window, [window, screenshot] {
                if (!window->grab().save(screenshot))
                    qCWarning(lcApp) << "could not write" << screenshot;
                QApplication::quit();
            });
        });
    }
    return window;
}

void showUserNotices(QWidget* window)
{
    const QPointer<QWidget> target(window);
    auto showPending = [target] {
        if (!target)
            return;
        KLConfigurator* configurator = KLConfigurator::sharedInstance();
        for (const UserNotices::Notice& notice : UserNotices::shared().takePending()) {
            QString text = configurator->localize(notice.messageKey);
            if (text.contains(QLatin1String("%1")))
                text = text.arg(notice.detail);
            Alert::show(target, configurator->localize(QStringLiteral("Error")), text,
                        configurator->localize(QStringLiteral("OK")));
        }
    };
    QObject::connect(&UserNotices::shared(), &UserNotices::posted, window, showPending, Qt::QueuedConnection);
    Scheduler::after(0.0, window, showPending);
}
