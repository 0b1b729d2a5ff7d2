#pragma once
#include <QString>

// The edition code (configuration value BaseProjectPrefix) and its exact, case-sensitive comparison.
// What an edition does differently is asked of EditionTraits, never of the code.
namespace Edition {
QString code();
bool is(const char* editionCode);
}
