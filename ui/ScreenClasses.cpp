#include "ui/ScreenClasses.h"

#include "ui/KLActionsViewController.h"
#include "ui/KLPromotionViewController.h"
#include "ui/KLRatingViewController.h"
#include "ui/KLViewController.h"

void registerScreenClasses()
{
    KLViewController::registerClass();
    KLActionsViewController::registerClass();
    KLRatingViewController::registerClass();
    KLPromotionViewController::registerClass();
}
