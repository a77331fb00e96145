#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Numbers of the skeleton file formats in the C locale's form ("1.5", never
// "1,5"), whatever locale the process or a host has set.
namespace SkeletonNumbers
{
// The number at the start of [begin, end), an optional "+" allowed; the position
// after it, or begin when the text does not start with a number or the number is
// out of range.
const char* ReadDouble(const char* begin, const char* end, double& value);
// The same, but a number beyond the double range reads as the C library's strtod
// reads it: infinity above the range, zero below it, with the number's sign.
const char* ReadDoubleAsStrtod(const char* begin, const char* end, double& value);
// Like std::stof on the text (leading white space skipped, the rest ignored):
// throws std::invalid_argument without a number, std::out_of_range beyond float.
float ToFloat(const std::string& text);
// The whole text as a number; nothing when anything else is in it or it is out
// of range.
std::optional<int32_t> WholeInt32(const std::string& text);
std::optional<float> WholeFloat(const std::string& text);
// printf's "%.<precision>g" and "%.<precision>f".
std::string General(double value, int precision);
std::string Fixed(double value, int precision);
} // namespace SkeletonNumbers
