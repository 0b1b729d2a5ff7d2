#pragma once
#include <QByteArray>

// A main scene of the editions that flip between the sides with the language switcher (the shipped scenes have
// none): the two texts in one container, the switcher before it, then Translate, the target's name and one more
// button (`QToolButton` named `lastButton`), as the Tab order goes.
inline QByteArray flippingScene(const QByteArray& lastButton)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><ui version="4.0"><class>Main</class>
<widget class="QWidget" name="Main"><property name="tag" stdset="0"><number>1</number></property>
<property name="customClass" stdset="0"><string>KLViewController</string></property>
<layout class="QVBoxLayout" name="rootLayout">
<item><widget class="SegmentedControl" name="languageSwitcher"><property name="segmentTitles"><stringlist>
<string>L1</string><string>L2</string></stringlist></property></widget></item>
<item><widget class="QWidget" name="viewContainer"><layout class="QVBoxLayout" name="containerLayout">
<item><widget class="QTextEdit" name="txtL1"><property name="tag" stdset="0"><number>1</number></property></widget></item>
<item><widget class="QTextEdit" name="txtL2"><property name="tag" stdset="0"><number>2</number></property></widget></item>
</layout></widget></item>
<item><widget class="QPushButton" name="btnTranslate"><property name="text"><string>Translate</string></property></widget></item>
<item><widget class="QPushButton" name="btnL2Name"/></item>
<item><widget class="QToolButton" name=")")
           + lastButton + QByteArray(R"("/></item>
</layout></widget></ui>)");
}
