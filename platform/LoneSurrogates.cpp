#include "platform/LoneSurrogates.h"

namespace LoneSurrogates {

QString replace(QString text)
{
    const qsizetype n = text.size();
    const QChar* in = text.constData();
    QChar* out = nullptr; // the text's own buffer, taken (and so unshared) at the first lone surrogate
    for (qsizetype i = 0; i < n; ++i) {
        if (!in[i].isSurrogate())
            continue;
        if (in[i].isHighSurrogate() && i + 1 < n && in[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!out) {
            out = text.data();
            in = out;
        }
        out[i] = QChar::ReplacementCharacter;
    }
    return text;
}

}
