#include "platform/ui/TextFitting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

namespace TextFitting {

namespace {
const char* const kBaseSize = "fitTextBasePointSize";
// Set when the base size is in pixels: a style sheet's font-size in px leaves the font without a point size.
const char* const kBaseInPixels = "fitTextBaseInPixels";

const char* const kOwnFontSize = "fitTextOwnFontSize";
const char* const kOwnTextAlign = "ownTextAlign";

bool underStyleSheet(const QWidget* widget)
{
    if (qApp && !qApp->styleSheet().isEmpty())
        return true;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty())
            return true;
    return false;
}

// The widget's own style sheet: the fitted font size and the content alignment, each kept by its setter.
void applyOwnStyleSheet(QWidget* widget)
{
    QString sheet;
    const QString align = widget->property(kOwnTextAlign).toString();
    if (!align.isEmpty())
        sheet += QStringLiteral("text-align: %1;").arg(align);
    const QString fontSize = widget->property(kOwnFontSize).toString();
    if (!fontSize.isEmpty())
        sheet += QStringLiteral("font-size: %1;").arg(fontSize);
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

QString textOf(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return {};
}

// The width the text may take: a push button's inside its border and padding and beside its icon.
int roomForText(QWidget* widget)
{
    auto* button = qobject_cast<QPushButton*>(widget);
    if (!button)
        return widget->contentsRect().width() - 8;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    // The button's size hint leaves exactly this room at its full font size: a button given its size hint
    // keeps that size.
    if (!button->icon().isNull() && !button->text().isEmpty())
        room -= button->iconSize().width() + 4; // the gap between icon and text
    return room;
}

void fit(QWidget* widget)
{
    const double base = widget->property(kBaseSize).toDouble();
    // A hidden widget's width says nothing of the room it will have: it is fitted once it shows.
    if (base <= 0 || !widget->isVisible())
        return;
    const bool pixels = widget->property(kBaseInPixels).toBool();
    QFont font = widget->font();
    const auto setSize = [&font, pixels](double size) {
        if (pixels)
            font.setPixelSize(qRound(size));
        else
            font.setPointSizeF(size);
    };
    const double step = pixels ? 1.0 : 0.5;
    setSize(base);
    const int room = roomForText(widget);
    const QString text = textOf(widget);
    double size = base;
    while (size - step >= base / 2 && room > 0 && QFontMetrics(font).horizontalAdvance(text) > room) {
        size -= step;
        setSize(size);
    }
    if (underStyleSheet(widget)) {
        // A style sheet's font wins over setFont: the fitted size goes into the widget's own sheet instead.
        const QString fitted = size == base ? QString()
                               : pixels     ? QStringLiteral("%1px").arg(qRound(size))
                                            : QStringLiteral("%1pt").arg(size);
        if (widget->property(kOwnFontSize).toString() != fitted) {
            widget->setProperty(kOwnFontSize, fitted);
            applyOwnStyleSheet(widget);
        }
        return;
    }
    const QFont current = widget->font();
    if (pixels ? current.pixelSize() != font.pixelSize() : current.pointSizeF() != size)
        widget->setFont(font);
}

class Fitter : public QObject {
public:
    explicit Fitter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Resize) {
            fit(widget);
        } else if (event->type() == QEvent::Show || event->type() == QEvent::Polish) {
            // A widget that has just come into view gets its place from a layout that runs after this event.
            QTimer::singleShot(0, widget, [widget] { fit(widget); });
        }
        return false;
    }
};
}

void adjustFontSizeToFitWidth(QWidget* widget)
{
    if (!widget)
        return;
    if (!adjustsFontSizeToFitWidth(widget)) {
        // The base is the size the scene gives, its style sheet included.
        widget->ensurePolished();
        const QFont font = widget->font();
        const bool pixels = font.pointSizeF() <= 0;
        widget->setProperty(kBaseInPixels, pixels);
        widget->setProperty(kBaseSize, pixels ? double(QFontInfo(font).pixelSize()) : font.pointSizeF());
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
    button->setProperty(kOwnTextAlign, QLatin1String(align));
    applyOwnStyleSheet(button);
}

int contentHorizontalAlignment(const QWidget* button)
{
    return button ? button->property("contentHorizontalAlignment").toInt() : 0;
}

}
