#pragma once
#include <QString>

// Tells the language of a text with CLD2.
namespace LanguageDetector {

// The detected language's code as CLD2 names it ("fr", "zh", "zh-Hant", "iw"), or an empty string when
// the text has fewer than three letters or CLD2 does not find its answer reliable (a greeting of one word,
// digits, punctuation).
QString languageOfText(const QString& text);

}
