#pragma once
#include <QString>

// The pure text rules of typed and dictated text.
namespace TextCleaning {
// The text without blanks and tabs at either end; line breaks stay.
QString trimmingBlanksAndTabs(const QString& text);
// Runs of spaces become one space; blanks, tabs and line breaks at either end go.
QString removeExtraSpaces(const QString& text);
}
