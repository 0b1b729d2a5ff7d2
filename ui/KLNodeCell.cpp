/*
 * Builds the history row widget and, once the scene has given it children, binds its four label
 * outlets to them by name.
 */
#include "ui/KLNodeCell.h"

#include "platform/ui/Outlets.h"

KLNodeCell::KLNodeCell(QWidget* parent) : QWidget(parent) {}

void KLNodeCell::awakeFromNib()
{
    m_imgL1Flag = Outlets::find<QLabel>(this, "imgL1Flag");
    m_imgL2Flag = Outlets::find<QLabel>(this, "imgL2Flag");
    m_lblText1 = Outlets::find<QLabel>(this, "lblText1");
    m_lblText2 = Outlets::find<QLabel>(this, "lblText2");
}
