#include "platform/ui/WindowTitle.h"

#include <QTextBoundaryFinder>

namespace WindowTitle {

QString fitted(const QString& title)
{
    if (title.size() <= kLongest)
        return title;
    qsizetype cut = kLongest - 1; // room for the ellipsis
    // Whether a character ends at `cut` depends on the text before it and on the one character after it (two
    // units at most): the finder is given no more, so a title of megabytes costs no more than a short one.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QStringView(title).first(cut + 2));
    finder.setPosition(cut);
    const qsizetype boundary = finder.isAtBoundary() ? cut : finder.toPreviousBoundary();
    if (boundary > 0)
        cut = boundary;
    else if (title.at(cut - 1).isHighSurrogate())
        --cut; // one cluster as long as the title: cut between code points, never inside a pair
    return title.first(cut) + QChar(0x2026);
}

}
