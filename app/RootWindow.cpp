#include "app/RootWindow.h"

#include "app/KLConfigurator.h"
#include "platform/Device.h"

#include <QMainWindow>

QWidget* makeRootWindow()
{
    auto* window = new QMainWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(KLConfigurator::sharedInstance()->localize(QStringLiteral("AppName")));
    window->setCentralWidget(new QWidget(window));
    window->resize(Device::isPad() ? QSize(1024, 720) : QSize(420, 780));
    return window;
}
