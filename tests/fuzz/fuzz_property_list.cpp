// Property lists, XML or binary: the configuration, the catalogue, the information file, and whatever a user's
// own resource folder holds.
#include "FuzzInput.h"

#include "platform/PropertyList.h"
#include "platform/PropertyListBounds.h"

#include <algorithm>

namespace {
int depthOf(const QVariant& value)
{
    int deepest = 0;
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList())
            deepest = std::max(deepest, depthOf(item));
    } else if (value.typeId() == QMetaType::QVariantMap) {
        for (const QVariant& item : value.toMap())
            deepest = std::max(deepest, depthOf(item));
    } else {
        return 0;
    }
    return deepest + 1;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const PropertyList::Result result = PropertyList::readData(FuzzInput::bytes(data, size));
    if (!result.value && result.error.isEmpty())
        __builtin_trap(); // a refusal always says why
    if (result.value && depthOf(*result.value) > PropertyListBounds::kMaxDepth)
        __builtin_trap(); // nesting got past the check
    return 0;
}
