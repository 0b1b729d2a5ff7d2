#include "app/RootWindow.h"

#include "app/KLConfigurator.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/ui/ScreenStack.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "ui/ScreenClasses.h"

#include <QLabel>
#include <QMainWindow>

QWidget* makeRootWindow()
{
    registerScreenClasses();
    auto* window = new QMainWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(KLConfigurator::sharedInstance()->localize(QStringLiteral("AppName")));
    auto* stack = new ScreenStack(window);
    window->setCentralWidget(stack);
    // The first screen comes from the main storyboard; it lives as long as the window.
    if (ViewController* first = Storyboard::main()->instantiateInitialViewController()) {
        stack->setRootViewController(first);
    } else {
        qCWarning(lcApp) << "the main storyboard has no initial scene";
        auto* missing = new QLabel(QStringLiteral("The app's screens are missing from its resources."), stack);
        missing->setAlignment(Qt::AlignCenter);
        missing->resize(480, 120);
    }
    window->resize(Device::isPad() ? QSize(1024, 720) : QSize(420, 780));
    return window;
}
