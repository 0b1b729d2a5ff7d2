// The common first step of every text action and every sharing operation.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "platform/ui/Popover.h"

void KLViewController::prepareForTextAction()
{
    const EditionTraits& edition = EditionTraits::current();
    if (edition.playsButtonSoundOnTextActions)
        playSoundEffect(QStringLiteral("buttonPress"));
    if (edition.showsTextActionsInBubble && m_textActionsPopover)
        m_textActionsPopover->dismiss();
}
