#pragma once
class QWidget;

// Lets a label's or button's text shrink to fit the widget's width (down to half its font size), again at
// every resize and text change.
namespace TextFitting {
void adjustFontSizeToFitWidth(QWidget* widget);
bool adjustsFontSizeToFitWidth(const QWidget* widget);
// Sets a button's content alignment (left, right or centre); kept as the property "contentHorizontalAlignment".
void setContentHorizontalAlignment(QWidget* button, int alignment);
int contentHorizontalAlignment(const QWidget* button);
}
