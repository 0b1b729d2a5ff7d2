#include "ui/ScreenClasses.h"

#include "platform/ui/SettingsScreen.h"
#include "ui/KLViewController.h"

void registerScreenClasses()
{
    KLViewController::registerClass();
    SettingsScreen::registerClass();
}
