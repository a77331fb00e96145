#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The order of numbered file names: each run of decimal digits in a name is a key,
// and names are compared key by key as numbers, in a chosen order of positions.
namespace FileKeyOrder
{
// The runs of ASCII digits in the text, left to right, as written.
std::vector<std::string> DigitRuns(const std::string& text);

// Compares two digit runs as numbers of any length: negative, zero or positive.
// Runs that differ only in leading zeros are equal.
int CompareRuns(const std::string& a, const std::string& b);

// Whether the name with keys a comes before the one with keys b: the keys at the
// positions of order in turn, a missing key before a present one, then the whole
// names as text. A strict weak order for any keys and positions.
bool Before(const std::vector<std::string>& aKeys, const std::string& aName, const std::vector<std::string>& bKeys,
            const std::string& bName, const std::vector<int32_t>& order);

// Sorts paths by the digit runs of their file names, leftmost run first.
void SortPaths(std::vector<std::string>& paths);
} // namespace FileKeyOrder
