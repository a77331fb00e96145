#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The skeleton type names that hoc files use as SectionList names, from the
// setting "swcTypes": pieces "<number>:<name>" separated by ";". A piece whose
// number part is empty or not a number (an empty value is one empty piece)
// throws std::invalid_argument, or std::out_of_range for a number too large; a
// piece without ":" names nothing.
namespace HocTypeNames
{
std::vector<std::pair<int32_t, std::string>> Parse(const std::string& text);
// Parse of the current "swcTypes" setting.
std::vector<std::pair<int32_t, std::string>> FromSettings();
} // namespace HocTypeNames
