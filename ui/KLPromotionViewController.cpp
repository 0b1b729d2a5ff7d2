/*
 * Registers the promotion scene with the storyboard and wires its buttons once it has loaded. The
 * close button only closes the scene, while each button with a nonzero tag closes it and then asks
 * the conversation screen to open a promotion list.
 */
#include "ui/KLPromotionViewController.h"

#include "platform/ui/Outlets.h"
#include "platform/ui/Storyboard.h"
#include "ui/KLViewController.h"
#include "ui/SceneClosing.h"

#include <QAbstractButton>

void KLPromotionViewController::registerClass()
{
    Storyboard::registerViewControllerClass(QStringLiteral("KLPromotionViewController"),
                                            [] { return new KLPromotionViewController(); });
}

void KLPromotionViewController::awakeFromNib()
{
    if (!view())
        return;
    for (QAbstractButton* button : view()->findChildren<QAbstractButton*>()) {
        if (button->objectName() == QLatin1String("btnClose")) {
            connect(button, &QAbstractButton::clicked, this, [this] { closePresentedScene(this); });
        } else if (Outlets::tag(button) != 0) {
            connect(button, &QAbstractButton::clicked, this, [this, button] {
                // The screen and the button are held weakly and read only after the scene has
                // closed, so a screen that is gone by then gets no call.
                QPointer<KLViewController> screen = m_screen;
                QPointer<QAbstractButton> sender = button;
                closePresentedScene(this, [screen, sender] {
                    if (screen)
                        screen->segueToPromoViewController(sender);
                });
            });
        }
    }
}
