#pragma once

#include <optional>
#include <string>

// A channel or index argument of a GUI action read as a decimal int: leading blanks
// are skipped and the longest number at the start is taken ("2", " 3", "1st" give 2,
// 3 and 1). Nothing for a text that does not start with a number or a number outside
// the int range.
std::optional<int> ParseChannelArgument(const std::string& text);
