/*
 * Builds a promoted-app cell and binds its icon and name labels to the scene's children by name.
 */
#include "ui/KLPromoCollectionViewCell.h"

#include "platform/ui/Outlets.h"

KLPromoCollectionViewCell::KLPromoCollectionViewCell(QWidget* parent) : QWidget(parent) {}

void KLPromoCollectionViewCell::awakeFromNib()
{
    m_imgIcon = Outlets::find<QLabel>(this, "imgIcon");
    m_lblAppName = Outlets::find<QLabel>(this, "lblAppName");
}
