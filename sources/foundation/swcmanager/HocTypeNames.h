#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The skeleton type names, from the setting "swcTypes": pieces "<number>:<name>"
// separated by ";". A piece that is empty, lacks ":" or whose number part is not
// an integer is skipped with a warning, so a trailing ";" is harmless. Line breaks
// are dropped from the names: they end up in file headers.
namespace HocTypeNames
{
std::vector<std::pair<int32_t, std::string>> Parse(const std::string& text);
// Parse of the current "swcTypes" setting.
std::vector<std::pair<int32_t, std::string>> FromSettings();
// The name as a hoc identifier, the form a SectionList is written and read under:
// characters other than ASCII letters, digits and "_" become "_", and a leading
// digit gets a "_" in front. Identifiers stay as they are.
std::string Identifier(const std::string& name);
} // namespace HocTypeNames
