// The body of a translation reply, read as the request does once the status says success.
#include "FuzzInput.h"

#include "services/GoogleTranslateAPI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::quiet();
    const GoogleTranslateAPI::ReplyBody body = GoogleTranslateAPI::readReplyBody(FuzzInput::bytes(data, size));
    if (body.kind != GoogleTranslateAPI::ReplyBody::Kind::Translation && body.text)
        __builtin_trap(); // only a translation carries a text
    return 0;
}
