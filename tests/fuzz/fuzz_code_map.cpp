// The translation-code map: one "NAME code" line per language.
#include "FuzzInput.h"

#include "services/GoogleTranslateAPI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzInput::bytes(data, size));
    const QHash<QString, QString> map = GoogleTranslateAPI::parseLanguageMap(text);
    if (map.size() > text.count(QLatin1Char('\n')) + 1)
        __builtin_trap(); // at most one entry per line
    return 0;
}
