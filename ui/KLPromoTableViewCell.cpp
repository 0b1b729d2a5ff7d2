/*
 * Builds a promotion-list row and binds its icon and name label outlets by child name.
 */
#include "ui/KLPromoTableViewCell.h"

#include "platform/ui/Outlets.h"

KLPromoTableViewCell::KLPromoTableViewCell(QWidget* parent) : QWidget(parent) {}

void KLPromoTableViewCell::awakeFromNib()
{
    m_imgIcon = Outlets::find<QLabel>(this, "imgIcon");
    m_lblAppName = Outlets::find<QLabel>(this, "lblAppName");
}
