/*
 * Makes labels show their text as plain text; applyToLabelsUnder leaves any label not on AutoText
 * as it is.
 */
#include "platform/ui/PlainText.h"

#include <QLabel>

namespace PlainText {
QLabel* apply(QLabel* label)
{
    if (label)
        label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* label(const QString& text, QWidget* parent)
{
    auto* made = new QLabel(parent);
    made->setTextFormat(Qt::PlainText);
    made->setText(text);
    return made;
}

void applyToLabelsUnder(QWidget* root)
{
    if (!root)
        return;
    QList<QLabel*> labels = root->findChildren<QLabel*>();
    // findChildren leaves out the root, so a root label is added first.
    if (auto* self = qobject_cast<QLabel*>(root))
        labels.prepend(self);
    for (QLabel* label : labels)
        if (label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
}
}
