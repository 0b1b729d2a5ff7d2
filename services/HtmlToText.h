#pragma once
#include <QString>

// Turns the HTML that the translation service answers with into plain text for the text views.
namespace HtmlToText {
// Replaces every lone surrogate with U+FFFD, removes comments and tags (a closing block-level tag leaves one space
// between texts), folds every run of white space into one space (none at the start or the end), then decodes the
// character references. The result is well-formed UTF-16.
QString convert(QString html);

// Decodes the HTML 4 named entities (and &apos;), each written in 4 to 10 characters with the "&" and the ";", and
// numeric references ("&#128512;", "&#x1F600;", any number of digits) into their character; a number that is no
// character (0, a surrogate, past U+10FFFF) becomes U+FFFD. Anything else stays as it is.
QString decodeCharacterReferences(const QString& text);
}
