#include "foundation/swcmanager/SkeletonNumbers.h"

#include <charconv>
#include <cstring>
#include <stdexcept>

namespace SkeletonNumbers
{
namespace
{
// Also reads the hexadecimal form ("0x10") that the C library's conversion knows.
const char* Read(const char* begin, const char* end, double& value)
{
    const char* at = begin;
    const bool negative = at < end && *at == '-';
    if (at < end && (*at == '+' || *at == '-'))
        ++at;
    if (end - at > 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X'))
    {
        double magnitude = 0.0;
        const auto [last, error] = std::from_chars(at + 2, end, magnitude, std::chars_format::hex);
        if (error != std::errc() || *(at + 2) == '-' || *(at + 2) == '+')
            return begin;
        value = negative ? -magnitude : magnitude;
        return last;
    }
    if (at < end && (*at == '-' || *at == '+'))
        return begin;
    double magnitude = 0.0;
    const auto [last, error] = std::from_chars(at, end, magnitude);
    if (error != std::errc())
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
    return Read(begin, end, value);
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
