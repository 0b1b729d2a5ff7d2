#include "ui/ScreenClasses.h"

#include "config/KLConfigurator.h"
#include "platform/ui/SettingsScreen.h"
#include "platform/ui/Storyboard.h"
#include "ui/KLViewController.h"

void registerScreenClasses()
{
    KLViewController::registerClass();
    SettingsScreen::registerClass();
}

Storyboard* mainStoryboard()
{
    return Storyboard::main(KLConfigurator::sharedInstance()->valueForKey(QStringLiteral("ShortAppID")));
}
