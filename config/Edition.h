#pragma once
#include <QString>

// The edition code (configuration value BaseProjectPrefix) and its exact, case-sensitive comparison.
// What an edition does differently is asked of EditionTraits, never of the code.
namespace Edition {
// The edition that ships with every image of its own: its images stand in where another edition lacks one.
inline constexpr const char* kShipped = "DM";
QString code();
bool is(const char* editionCode);
}
