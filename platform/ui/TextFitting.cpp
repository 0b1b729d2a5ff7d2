#include "platform/ui/TextFitting.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace TextFitting {

namespace {
const char* const kBaseSize = "fitTextBasePointSize";

QString textOf(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return {};
}

void fit(QWidget* widget)
{
    const double base = widget->property(kBaseSize).toDouble();
    if (base <= 0)
        return;
    QFont font = widget->font();
    font.setPointSizeF(base);
    const int room = widget->contentsRect().width() - 8;
    const QString text = textOf(widget);
    double size = base;
    while (size > base / 2 && room > 0 && QFontMetrics(font).horizontalAdvance(text) > room) {
        size -= 0.5;
        font.setPointSizeF(size);
    }
    if (widget->font().pointSizeF() != size)
        widget->setFont(font);
}

class Fitter : public QObject {
public:
    explicit Fitter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Polish)
            fit(static_cast<QWidget*>(watched));
        return false;
    }
};
}

void adjustFontSizeToFitWidth(QWidget* widget)
{
    if (!widget)
        return;
    if (!adjustsFontSizeToFitWidth(widget)) {
        widget->setProperty(kBaseSize, widget->font().pointSizeF());
        new Fitter(widget);
    }
    fit(widget);
}

bool adjustsFontSizeToFitWidth(const QWidget* widget) { return widget && widget->property(kBaseSize).toDouble() > 0; }

void setContentHorizontalAlignment(QWidget* button, int alignment)
{
    if (!button)
        return;
    button->setProperty("contentHorizontalAlignment", alignment);
    const char* align = (alignment & Qt::AlignRight) ? "right" : (alignment & Qt::AlignLeft) ? "left" : "center";
    button->setStyleSheet(QStringLiteral("text-align: %1;").arg(QLatin1String(align)));
}

int contentHorizontalAlignment(const QWidget* button)
{
    return button ? button->property("contentHorizontalAlignment").toInt() : 0;
}

}
