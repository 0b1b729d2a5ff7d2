// The storyboard's sharing, rating and promotion controls, wired to their operations where a scene has them.
#include "ui/KLViewController.h"

#include "platform/Device.h"
#include "platform/ui/Outlets.h"

void KLViewController::connectSharingAndRating()
{
    QWidget* root = view();
    if (!root)
        return;
    auto onClick = [this, root](const char* name, void (KLViewController::*action)(QObject*)) {
        connectClick(Outlets::find<QAbstractButton>(root, name), action);
    };
    onClick("btnShare", &KLViewController::blurredSegueToActionsViewController);
    onClick("btnOptions", &KLViewController::blurredSegueToActionsViewController);
    onClick("btnShareOnEmail", &KLViewController::shareOnEmail);
    onClick("btnShareOnSMS", &KLViewController::shareOnSMS);
    onClick("btnShareOnWhatsApp", &KLViewController::shareOnWhatsApp);
    onClick("btnShareOnFacebook", &KLViewController::shareOnFacebook);
    onClick("btnShareOnTwitter", &KLViewController::shareOnTwitter);
    onClick("btnRate", &KLViewController::rate);
    onClick("btnRating", &KLViewController::blurredSegueToRatingViewController);
    onClick("btnPromoList", &KLViewController::segueToPromoViewController);
    // On a pad the promotion floats by the control; on a phone it covers the screen.
    onClick("btnMoreApps",
            Device::isPad() ? &KLViewController::segueToPromotVCforIpad : &KLViewController::blurredSegueToPromotVC);
}
