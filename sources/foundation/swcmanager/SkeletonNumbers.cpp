#include "foundation/swcmanager/SkeletonNumbers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace SkeletonNumbers
{
namespace
{
// Whether a number found beyond the double range (its digits, after the sign and any
// "0x", up to the end of its exponent) lies above the range rather than below it.
// Either way it is far from 1, so the position of its first significant digit and its
// exponent tell which.
bool AboveTheRange(const char* at, const char* last, bool hex)
{
    long long scale = 0;
    bool significant = false;
    bool point = false;
    const char* c = at;
    for (; c < last && *c != (hex ? 'p' : 'e') && *c != (hex ? 'P' : 'E'); ++c)
    {
        if (*c == '.')
            point = true;
        else if (!significant && *c == '0')
            scale -= point ? 1 : 0;
        else
        {
            significant = true;
            scale += point ? 0 : 1;
        }
    }
    long long exponent = 0;
    bool negative = false;
    if (c < last)
        ++c;
    if (c < last && (*c == '+' || *c == '-'))
        negative = *c++ == '-';
    for (; c < last && *c >= '0' && *c <= '9'; ++c)
        exponent = std::min(exponent * 10 + (*c - '0'), 1000000000000LL);
    return (hex ? 4 * scale : scale) + (negative ? -exponent : exponent) > 0;
}

// Also reads the hexadecimal form ("0x10") that the C library's conversion knows.
// A number beyond the double range is refused, or with saturate read as strtod reads
// it: infinity above the range, zero below it, with the number's sign.
const char* Read(const char* begin, const char* end, double& value, bool saturate)
{
    const char* at = begin;
    const bool negative = at < end && *at == '-';
    if (at < end && (*at == '+' || *at == '-'))
        ++at;
    const bool hex = end - at > 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X');
    const char* digits = hex ? at + 2 : at;
    if (digits < end && (*digits == '-' || *digits == '+'))
        return begin;
    double magnitude = 0.0;
    const auto [last, error] =
        std::from_chars(digits, end, magnitude, hex ? std::chars_format::hex : std::chars_format::general);
    if (error == std::errc::result_out_of_range && saturate)
        magnitude = AboveTheRange(digits, last, hex) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (error != std::errc())
        return begin;
    value = negative ? -magnitude : magnitude;
    return last;
}

template <typename Number>
std::optional<Number> Whole(const std::string& text)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

std::string Format(double value, std::chars_format format, int precision)
{
    char buffer[512];
    const auto [last, error] = std::to_chars(buffer, buffer + sizeof(buffer), value, format, precision);
    return error == std::errc() ? std::string(buffer, last) : std::string();
}
} // namespace

const char* ReadDouble(const char* begin, const char* end, double& value)
{
    return Read(begin, end, value, false);
}

const char* ReadDoubleAsStrtod(const char* begin, const char* end, double& value)
{
    return Read(begin, end, value, true);
}

float ToFloat(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && std::strchr(" \t\n\v\f\r", *begin) != nullptr && *begin != '\0')
        ++begin;
    const char* at = begin;
    if (at < end && *at == '+')
        ++at;
    float value = 0.0f;
    const auto [last, error] = std::from_chars(at, end, value);
    if (error == std::errc::result_out_of_range)
        throw std::out_of_range("ToFloat: " + text);
    if (error != std::errc() || last == at)
        throw std::invalid_argument("ToFloat: " + text);
    return value;
}

std::optional<int32_t> WholeInt32(const std::string& text)
{
    return Whole<int32_t>(text);
}

std::optional<float> WholeFloat(const std::string& text)
{
    return Whole<float>(text);
}

std::string General(double value, int precision)
{
    return Format(value, std::chars_format::general, precision);
}

std::string Fixed(double value, int precision)
{
    return Format(value, std::chars_format::fixed, precision);
}
} // namespace SkeletonNumbers
