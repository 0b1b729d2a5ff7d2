#pragma once
#include <QString>

// Tells the language of a text with CLD2.
namespace LanguageDetector {

// The detected language's code as CLD2 names it ("fr", "zh", "zh-Hant", "iw"), or an empty string when
// the text is empty or its language cannot be told.
QString languageOfText(const QString& text);

}
