// The body of a translation reply, read as the request does once the status says success.
#include "FuzzInput.h"

#include "services/GoogleTranslateAPI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::quiet();
    const GoogleTranslateAPI::ReplyBody body = GoogleTranslateAPI::readReplyBody(FuzzInput::bytes(data, size));
    // A translation, and only a translation, carries a text.
    if ((body.kind == GoogleTranslateAPI::ReplyBody::Kind::Translation) != body.text.has_value())
        __builtin_trap();
    return 0;
}
