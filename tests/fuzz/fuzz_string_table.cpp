// A localised string table (an XML property list of key → text), read through the bundle as the app reads it.
#include "FuzzInput.h"

#include "platform/Bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::quiet();
    FuzzInput::writeFile(QStringLiteral("bundle/en.lproj/Fuzz.strings"), FuzzInput::bytes(data, size));
    Bundle::resetForTesting(QDir(FuzzInput::scratch()).filePath(QStringLiteral("bundle")), {QStringLiteral("en")});
    const Bundle& bundle = Bundle::main();
    for (const char* key : {"AppName", "Error", "OK", "", "NoInternetDetail"})
        bundle.localizedString(QLatin1String(key), QString(), QStringLiteral("Fuzz"));
    return 0;
}
