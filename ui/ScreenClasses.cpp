/*
 * Registers the screen controller classes with the storyboard and finds the main storyboard from
 * the configuration's ShortAppID value.
 */
#include "ui/ScreenClasses.h"

#include "config/KLConfigurator.h"
#include "platform/ui/SettingsScreen.h"
#include "platform/ui/Storyboard.h"
#include "ui/KLActionsViewController.h"
#include "ui/KLLanguageTableViewController.h"
#include "ui/KLPromotionViewController.h"
#include "ui/KLRatingViewController.h"
#include "ui/KLViewController.h"

void registerScreenClasses()
{
    KLViewController::registerClass();
    KLLanguageTableViewController::registerClass();
    KLActionsViewController::registerClass();
    KLRatingViewController::registerClass();
    KLPromotionViewController::registerClass();
    SettingsScreen::registerClass();
}

Storyboard* mainStoryboard()
{
    return Storyboard::main(KLConfigurator::sharedInstance()->valueForKey(QStringLiteral("ShortAppID")));
}
