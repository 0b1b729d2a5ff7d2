#include "ui/ScreenClasses.h"

#include "ui/KLLanguageTableViewController.h"
#include "ui/KLViewController.h"

void registerScreenClasses()
{
    KLViewController::registerClass();
    KLLanguageTableViewController::registerClass();
}
