/*
 * Trims and collapses text by character class; both public functions share one scan that trims
 * from both ends, and differ in which characters count as blank.
 */
#include "model/TextCleaning.h"

#include <QRegularExpression>

namespace {
// The tab and every space separator; line breaks are not blanks.
bool isBlankOrTab(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// Adds LF, VT, FF, CR (0x0A–0x0D), NEL (0x85) and the line and paragraph separators to the blanks
// and tabs.
bool isBlankTabOrLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return isBlankOrTab(c) || (u >= 0x0A && u <= 0x0D) || u == 0x85 || c.category() == QChar::Separator_Line
           || c.category() == QChar::Separator_Paragraph;
}

// A text made only of set characters comes out empty, because the end scan stops at the start.
template <typename Predicate>
QString trimming(const QString& text, Predicate inSet)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && inSet(text.at(start)))
        ++start;
    while (end > start && inSet(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}
}

namespace TextCleaning {
QString trimmingBlanksAndTabs(const QString& text) { return trimming(text, isBlankOrTab); }

QString removeExtraSpaces(const QString& text)
{
    // Only U+0020 runs collapse, so tabs inside stay: "  a   b\n" becomes " a b\n", then "a b".
    static const QRegularExpression runOfSpaces(QStringLiteral("[ ]+"));
    QString collapsed = text;
    collapsed.replace(runOfSpaces, QStringLiteral(" "));
    return trimming(collapsed, isBlankTabOrLineBreak);
}
}
