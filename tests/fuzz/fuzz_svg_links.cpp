// An SVG image as the app takes it before drawing: read through and written again without its links to other files.
// What comes out must again be a document that keeps nothing to follow.
#include "FuzzInput.h"

#include "platform/ui/SelfContainedSvg.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::quiet();
    const SelfContainedSvg::Result once = SelfContainedSvg::make(FuzzInput::bytes(data, size));
    if (!once.error.isEmpty())
        return 0;
    const SelfContainedSvg::Result twice = SelfContainedSvg::make(once.svg);
    if (!twice.error.isEmpty() || twice.dropped != 0)
        std::abort();
    return 0;
}
