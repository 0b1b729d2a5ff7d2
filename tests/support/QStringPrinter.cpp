/*
 * Writes a QString as quoted UTF-8 for test failure output. The text between unpaired surrogates
 * is flushed and each such surrogate is written as a four-digit hex escape; a matched high and low
 * pair is stepped over and encoded normally.
 */
#include "support/QStringPrinter.h"

#include <QStringView>
#include <cstdio>
#include <ostream>

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"';
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!text.at(i).isSurrogate())
            continue;
        if (text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", text.at(i).unicode());
        *out << QStringView(text).sliced(start, i - start).toUtf8().toStdString() << escape;
        start = i + 1;
    }
    *out << QStringView(text).sliced(start).toUtf8().toStdString() << '"';
}
