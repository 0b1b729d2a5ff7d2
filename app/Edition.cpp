/*
 * Reads the edition code from the shared configurator on every call and compares it exactly, as
 * Latin-1 text, with one or several given codes.
 */
#include "app/Edition.h"

#include "app/KLConfigurator.h"

namespace Edition {
QString code() { return KLConfigurator::sharedInstance()->valueForKey(QStringLiteral("BaseProjectPrefix")); }

bool is(const char* editionCode) { return code() == QLatin1String(editionCode); }

bool isAnyOf(std::initializer_list<const char*> editionCodes)
{
    // Read once, so the configurator is asked a single time however many codes are listed.
    const QString current = code();
    for (const char* c : editionCodes)
        if (current == QLatin1String(c))
            return true;
    return false;
}
}
