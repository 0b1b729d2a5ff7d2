#pragma once
// What the layout tests look at in a scene: the controls a user sees and touches, and where each one stands.
#include <QAbstractButton>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QTextEdit>
#include <QWidget>

// Buttons, captioned labels and text views, shown and not see-through for the mouse.
inline QList<QWidget*> visibleControls(QWidget* scene)
{
    QList<QWidget*> controls;
    for (QWidget* widget : scene->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(scene) || widget->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        const auto* label = qobject_cast<QLabel*>(widget);
        if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QTextEdit*>(widget)
            || (label && !label->text().isEmpty()))
            controls << widget;
    }
    return controls;
}

// The widget's frame in the coordinates of `ancestor`.
inline QRect frameIn(QWidget* ancestor, QWidget* widget)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}
