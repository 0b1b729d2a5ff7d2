// The recognition service's JSON reply.
#include "FuzzInput.h"

#include "platform/speech/RecognitionReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const RecognitionReply reply = RecognitionReply::parse(FuzzInput::bytes(data, size));
    if ((reply.kind == RecognitionReply::Kind::Transcript) != reply.transcript.has_value())
        __builtin_trap(); // a transcript exactly when the service heard something
    return 0;
}
