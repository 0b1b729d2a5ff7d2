// WAV files: the earcons and the files that stand in for the microphone.
#include "FuzzInput.h"

#include "platform/audio/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    const auto contents = WavFile::parse(FuzzInput::bytes(data, size), &error);
    if (!contents && error.isEmpty())
        __builtin_trap(); // a refusal always says why
    if (contents && contents->pcm.size() > static_cast<qsizetype>(size))
        __builtin_trap(); // the samples come from the file
    return 0;
}
