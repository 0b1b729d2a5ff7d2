/*
 * Reads the edition code from configuration value BaseProjectPrefix and compares it
 * case-sensitively.
 */
#include "config/Edition.h"

#include "config/KLConfigurator.h"

namespace Edition {
QString code() { return KLConfigurator::sharedInstance()->valueForKey(QStringLiteral("BaseProjectPrefix")); }

bool is(const char* editionCode) { return code() == QLatin1String(editionCode); }
}
