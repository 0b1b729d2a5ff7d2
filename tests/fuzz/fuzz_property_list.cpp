// Property lists, XML or binary: the configuration, the catalogue, the information file, and whatever a user's
// own resource folder holds.
#include "FuzzInput.h"

#include "platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const PropertyList::Result result = PropertyList::readData(FuzzInput::bytes(data, size));
    if (!result.value && result.error.isEmpty())
        __builtin_trap(); // a refusal always says why
    return 0;
}
