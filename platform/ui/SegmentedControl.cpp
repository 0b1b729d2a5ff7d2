/*
 * Builds a horizontal row of checkable push buttons, one for each title, held in an exclusive
 * QButtonGroup whose ids are the segment indices. Titles and the selection are read and written
 * through those ids. A click is passed on as valueChanged with the clicked id.
 */
#include "platform/ui/SegmentedControl.h"

#include <QHBoxLayout>
#include <QPushButton>

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    // No margins and no spacing, so the buttons touch as one control.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group.setExclusive(true);
    // idClicked fires only on clicks; setSelectedSegmentIndex checks a button without clicking it,
    // so it does not emit valueChanged.
    connect(&m_group, &QButtonGroup::idClicked, this, &SegmentedControl::valueChanged);
}

QStringList SegmentedControl::segmentTitles() const
{
    QStringList titles;
    for (int i = 0; i < numberOfSegments(); ++i)
        titles << titleForSegment(i);
    return titles;
}

void SegmentedControl::setSegmentTitles(const QStringList& titles)
{
    // Every old button is removed and deleted before the new ones are added, which also clears the
    // selection.
    for (QAbstractButton* button : m_group.buttons()) {
        m_group.removeButton(button);
        delete button;
    }
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i], this);
        button->setCheckable(true);
        // Named segment0, segment1 and so on, so each button can be found by name.
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        m_group.addButton(button, i);
        layout()->addWidget(button);
    }
}

int SegmentedControl::numberOfSegments() const { return static_cast<int>(m_group.buttons().size()); }

QString SegmentedControl::titleForSegment(int segment) const
{
    QAbstractButton* button = m_group.button(segment);
    return button ? button->text() : QString();
}

void SegmentedControl::setTitleForSegment(const QString& title, int segment)
{
    if (QAbstractButton* button = m_group.button(segment))
        button->setText(title);
}

// -1 when no button is checked, e.g. right after setSegmentTitles.
int SegmentedControl::selectedSegmentIndex() const { return m_group.checkedId(); }

void SegmentedControl::setSelectedSegmentIndex(int segment)
{
    // An index without a button is ignored, and the selection stays as it was.
    if (QAbstractButton* button = m_group.button(segment))
        button->setChecked(true);
}
