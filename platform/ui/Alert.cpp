#include "platform/ui/Alert.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace Alert {
QMessageBox* show(QWidget* parent, const QString& title, const QString& message, const QString& cancelTitle,
                  const QStringList& otherTitles, std::function<void(int)> clicked)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("Alert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(title.isEmpty() ? message : title);
    if (!title.isEmpty())
        box->setInformativeText(message);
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
    box->open();
    return box;
}
}
