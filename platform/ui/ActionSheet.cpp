/*
 * A popup list of buttons, one per added title, shown beside an anchor or near the bottom of a
 * view. Buttons are built from the titles the first time the sheet is shown. A click emits
 * clickedButtonAtIndex, then dismisses the sheet. hideEvent is the single way out, whether the
 * sheet closes from a click, from Escape or from a click elsewhere. It emits
 * didDismissWithButtonIndex once and deletes the sheet. A static guarded pointer names the sheet
 * currently showing.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/Outlets.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QPointer<ActionSheet>& showing()
{
    static QPointer<ActionSheet> sheet;
    return sheet;
}
}

// Parented to the parent's window and made a Qt::Popup, so it floats above that window and closes
// on an outside click.
ActionSheet::ActionSheet(QWidget* parent)
    : QFrame(parent ? parent->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ActionSheet"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#ActionSheet { background: palette(window); border: 1px solid palette(mid);"
                                 " border-radius: 10px; }"
                                 "#ActionSheet QPushButton { padding: 8px 28px; border: none; border-radius: 6px;"
                                 " text-align: center; }"
                                 "#ActionSheet QPushButton:hover, #ActionSheet QPushButton:focus {"
                                 " background: palette(midlight); }"));
    new QVBoxLayout(this);
    layout()->setContentsMargins(6, 6, 6, 6);
    layout()->setSpacing(2);
}

ActionSheet* ActionSheet::current() { return showing(); }

int ActionSheet::tag() const { return Outlets::tag(this); }
void ActionSheet::setTag(int tag) { Outlets::setTag(this, tag); }

int ActionSheet::addButtonWithTitle(const QString& title)
{
    m_titles << title;
    // Returns the index that clickedButtonAtIndex and didDismissWithButtonIndex will later report
    // for this title.
    return static_cast<int>(m_titles.size()) - 1;
}

QList<QPushButton*> ActionSheet::buttons() const
{
    QList<QPushButton*> out;
    // The stored pointers are guarded, so any button already destroyed is skipped.
    for (const auto& button : m_buttons)
        if (button)
            out << button.data();
    return out;
}

void ActionSheet::build()
{
    for (int i = 0; i < m_titles.size(); ++i) {
        auto* button = new QPushButton(m_titles.at(i), this);
        button->setObjectName(QStringLiteral("sheetButton%1").arg(i));
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        QFont font = button->font();
        font.setPointSizeF(font.pointSizeF() * 1.1);
        // The cancel button is bold and has a separator line above it.
        if (i == m_cancelIndex) {
            font.setBold(true);
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            layout()->addWidget(line);
        }
        button->setFont(font);
        if (i == m_destructiveIndex)
            button->setStyleSheet(QStringLiteral("color: rgb(230, 40, 40);"));
        // The click is reported before dismissal, so listeners see clickedButtonAtIndex before
        // didDismissWithButtonIndex.
        connect(button, &QPushButton::clicked, this, [this, i] {
            emit clickedButtonAtIndex(this, i);
            dismissWithClickedButtonIndex(i);
        });
        layout()->addWidget(button);
        m_buttons << button;
    }
}

void ActionSheet::showInView(QWidget* view, QWidget* anchor)
{
    // Buttons are built only once; a second showing reuses them.
    if (m_buttons.isEmpty())
        build();
    emit willPresent(this);
    adjustSize();
    // At least 220 pixels wide, however short the titles are.
    resize(std::max(width(), 220), height());
    const QRect screen =
        (view && view->screen() ? view->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    QPoint at;
    if (anchor) {
        const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        // Centered 4 pixels below the anchor. If the sheet would run past the screen's bottom, it
        // flips to 4 pixels above the anchor.
        at = QPoint(a.center().x() - width() / 2, a.bottom() + 4);
        if (at.y() + height() > screen.bottom())
            at.setY(a.top() - height() - 4);
    } else if (view) {
        const QRect v(view->mapToGlobal(QPoint(0, 0)), view->size());
        // With no anchor, the sheet is centered horizontally and sits 12 pixels above the view's
        // bottom edge.
        at = QPoint(v.center().x() - width() / 2, v.bottom() - height() - 12);
    }
    // The std::max keeps the clamp's upper bound at or above its lower bound when the sheet is
    // wider or taller than the screen. In that case the sheet is pinned to the left or top edge.
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - width())));
    at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() - height())));
    move(at);
    showing() = this;
    show();
    const QList<QPushButton*> all = buttons();
    if (!all.isEmpty())
        all.front()->setFocus(Qt::PopupFocusReason);
}

void ActionSheet::dismissWithClickedButtonIndex(int index)
{
    // Once the sheet is hidden, a later click or Escape changes nothing.
    if (m_ended)
        return;
    m_chosen = index;
    close();
}

void ActionSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape answers with the cancel index.
        dismissWithClickedButtonIndex(m_cancelIndex);
        return;
    }
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        // Up and Down arrows move focus between the buttons.
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    }
    QFrame::keyPressEvent(event);
}

void ActionSheet::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (m_ended)
        return;
    m_ended = true;
    // Closed from outside (a click elsewhere): the cancel answer.
    const int index = m_chosen >= 0 ? m_chosen : m_cancelIndex;
    // The pointer is cleared only if it still names this sheet, since a newer sheet may have taken
    // its place.
    if (showing() == this)
        showing() = nullptr;
    emit didDismissWithButtonIndex(this, index);
    // A sheet is used once: it deletes itself after reporting.
    deleteLater();
}
