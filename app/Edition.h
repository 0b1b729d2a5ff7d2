#pragma once
#include <QString>
#include <initializer_list>

// The edition code (configuration value BaseProjectPrefix) and its exact, case-sensitive comparison.
namespace Edition {
QString code();
bool is(const char* editionCode);
bool isAnyOf(std::initializer_list<const char*> editionCodes);
}
