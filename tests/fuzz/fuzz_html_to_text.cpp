// The translated text of a reply: HTML from the service, turned into plain text.
#include "FuzzInput.h"

#include "services/HtmlToText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString html = QString::fromUtf8(FuzzInput::bytes(data, size));
    const QString text = HtmlToText::convert(html);
    // Conversion only removes and folds: what comes out is never longer than what went in.
    if (text.size() > html.size())
        __builtin_trap();
    HtmlToText::decodeCharacterReferences(html);
    return 0;
}
