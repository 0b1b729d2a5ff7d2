#pragma once
#include <QString>

// Turns the HTML that the translation service answers with into plain text for the text views.
namespace HtmlToText {
// Removes comments and tags (a closing block-level tag leaves one space between texts), folds every run of
// white space into one space (none at the start or the end), then decodes the character references.
QString convert(QString html);

// Decodes the HTML 4 named entities (and &apos;) and numeric references of one UTF-16 unit from 1 to 65534.
// A reference shorter than 4 or longer than 10 characters, or one it does not know, stays as it is.
QString decodeCharacterReferences(const QString& text);
}
