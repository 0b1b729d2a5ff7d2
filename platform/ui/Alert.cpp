#include "platform/ui/Alert.h"

#include "platform/ui/PlainText.h"
#include "platform/ui/WindowTitle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

namespace {
// The width the text of an alert wraps at, and the least it takes: a short text still reads as a dialog.
constexpr int kMostTextWidth = 360;
constexpr int kLeastTextWidth = 220;

// A message box laid out for a text without an icon: the text starts at the box's margin, with no gap where an
// icon would stand, and the box is as wide as its longest line up to a width that reads well, wrapping beyond it.
class AlertBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event); // sizes the box its own way first
        fitToText();
    }

private:
    void fitToText()
    {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        auto* title = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* message = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        if (!grid || !title)
            return;
        // The box keeps a spacer in the icon's column even without an icon: the texts take that column too.
        for (int i = grid->count() - 1; i >= 0; --i)
            if (grid->itemAt(i)->spacerItem())
                delete grid->takeAt(i);
        int longest = 0;
        int row = 0;
        for (QLabel* label : {title, message}) {
            if (!label)
                continue;
            grid->removeWidget(label);
            grid->addWidget(label, row++, 0, 1, grid->columnCount());
            label->setWordWrap(true);
            label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            const QFontMetrics metrics(label->font());
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                longest = std::max(longest, metrics.horizontalAdvance(line));
        }
        const int textWidth = std::clamp(longest + 1, kLeastTextWidth, kMostTextWidth);
        for (QLabel* label : {title, message})
            if (label)
                label->setMinimumWidth(textWidth);
        grid->invalidate();
        grid->activate();
        const QMargins margins = grid->contentsMargins();
        const int width = std::max(textWidth + margins.left() + margins.right(), grid->totalMinimumSize().width());
        setFixedSize(width,
                     grid->hasHeightForWidth() ? grid->totalHeightForWidth(width) : grid->totalMinimumSize().height());
    }
};
}

namespace Alert {
QMessageBox* show(QWidget* parent, const QString& wholeTitle, const QString& message, const QString& cancelTitle,
                  const QStringList& otherTitles, std::function<void(int)> clicked)
{
    // The title is one line, in the window's title bar and above the message alike.
    const QString title = WindowTitle::fitted(wholeTitle);
    auto* box = new AlertBox(parent);
    box->setObjectName(QStringLiteral("Alert"));
    // Buttons that show which one the keyboard is on, and which one does not work.
    box->setStyleSheet(QStringLiteral(
        "QPushButton { border: 2px solid #c9d3de; border-radius: 6px; padding: 4px 14px; min-width: 56px;"
        " background: #ffffff; color: #1d2733; }"
        "QPushButton:hover { background: #f0f4f8; }"
        "QPushButton:focus { border-color: #0895ff; }"
        "QPushButton:disabled { color: #9aa5b1; }"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(title.isEmpty() ? message : title);
    if (!title.isEmpty()) {
        box->setInformativeText(message);
        // The message label guesses its format unless told: a service's message is shown as written.
        PlainText::apply(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")));
        // The title stands above the message, as a heading.
        if (auto* heading = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            QFont font = heading->font();
            font.setBold(true);
            heading->setFont(font);
        }
    }
    QList<QAbstractButton*> buttons;
    buttons.append(
        box->addButton(cancelTitle, otherTitles.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    for (const QString& other : otherTitles)
        buttons.append(box->addButton(other, QMessageBox::AcceptRole));
    if (otherTitles.isEmpty())
        box->setEscapeButton(buttons.front());
    else
        // Return, like Escape, takes the answer that changes nothing: another answer needs a deliberate choice.
        box->setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    QObject::connect(box, &QMessageBox::buttonClicked, box, [buttons, clicked](QAbstractButton* button) {
        const int index = static_cast<int>(buttons.indexOf(button));
        if (clicked && index >= 0)
            clicked(index);
    });
    // The window under the alert takes the keyboard back, so that its keys and its focus show work at once, and
    // the control that had the focus has it again: what the user types next goes where it went before.
    const QPointer<QWidget> under = parent ? parent->window() : nullptr;
    const QPointer<QWidget> focused = QApplication::focusWidget();
    QObject::connect(box, &QDialog::finished, box, [under, focused] {
        if (!under || !under->isVisible())
            return;
        under->activateWindow();
        if (focused && focused->window() == under && focused->isVisible() && focused->isEnabled()
            && focused->focusPolicy() != Qt::NoFocus)
            focused->setFocus(Qt::OtherFocusReason);
    });
    box->open();
    return box;
}
}
