#include "tqframework/tqparameterreader.h"

#include "tqframework/tqassert.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace
{
// The white space of the C locale, whatever locale the process runs in.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view SkipSpace(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

int ReadInt(std::string_view text)
{
    text = SkipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Out-of-range numbers stop at the nearest representable value.
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : std::numeric_limits<int>::max();
    long long magnitude = 0;
    for (size_t i = 0; i < text.size() && IsDigit(text[i]); ++i)
        magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Tells an overflowing decimal number from an underflowing one by the position of
// its first significant digit and its exponent.
bool Overflows(std::string_view number)
{
    if (!number.empty() && (number.front() == '-' || number.front() == '+'))
        number.remove_prefix(1);
    long long order = 0;
    bool significant = false;
    bool fraction = false;
    size_t i = 0;
    for (; i < number.size(); ++i)
    {
        const char c = number[i];
        if (c == '.')
            fraction = true;
        else if (!IsDigit(c))
            break;
        else if (!fraction && (significant || c != '0'))
        {
            significant = true;
            ++order;
        }
        else if (fraction && !significant)
        {
            if (c != '0')
                significant = true;
            else
                --order;
        }
    }
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E'))
    {
        std::string_view exponent = number.substr(i + 1);
        const bool negative = !exponent.empty() && exponent.front() == '-';
        if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
            exponent.remove_prefix(1);
        long long value = 0;
        for (size_t j = 0; j < exponent.size() && IsDigit(exponent[j]); ++j)
            value = std::min(value * 10 + (exponent[j] - '0'), 1LL << 40);
        order += negative ? -value : value;
    }
    return order > 0;
}

float ReadFloat(std::string_view text)
{
    text = SkipSpace(text);
    // from_chars reads the C locale's decimal numbers, infinity and not-a-number,
    // but no leading plus sign.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
    {
        const std::string_view number(text.data(), static_cast<size_t>(end - text.data()));
        const bool negative = number.front() == '-';
        const double magnitude = Overflows(number) ? HUGE_VAL : 0.0;
        return static_cast<float>(negative ? -magnitude : magnitude);
    }
    if (error != std::errc())
        return 0.0f;
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Token i into element i; elements without a token are 0.
void ReadFloats(const std::string& text, float* elements, size_t count)
{
    const std::vector<std::string> tokens = SplitOnWhitespace(text);
    for (size_t i = 0; i < count; ++i)
        elements[i] = i < tokens.size() ? ReadFloat(tokens[i]) : 0.0f;
}

std::string FormatFloats(const float* elements, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            text += ' ';
        text += ParameterReader::SetFloat(elements[i]);
    }
    return text;
}
} // namespace

std::vector<std::string> SplitOnWhitespace(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && !IsSpace(text[i]))
            ++i;
        if (i > start)
            tokens.emplace_back(text, start, i - start);
    }
    return tokens;
}

int ParameterReader::GetInt(int& value) const
{
    value = ReadInt(m_string);
    return value;
}

float ParameterReader::GetFloat(float& value) const
{
    value = ReadFloat(m_string);
    return value;
}

void ParameterReader::GetBool(bool& value) const
{
    ZVASSERT(m_string == "True" || m_string == "False" || m_string == "0" || m_string == "1",
             "Wrong string value for Bool variable. Got %s, expected \"True\" or \"False\"", m_string.c_str());
    value = m_string == "True" || m_string == "1";
}

void ParameterReader::GetString(std::string& value) const { value = m_string; }

void ParameterReader::GetVec2(glm::vec2& value) const { ReadFloats(m_string, glm::value_ptr(value), 2); }

void ParameterReader::GetVec3(glm::vec3& value) const { ReadFloats(m_string, glm::value_ptr(value), 3); }

void ParameterReader::GetVec4(glm::vec4& value) const { ReadFloats(m_string, glm::value_ptr(value), 4); }

void ParameterReader::GetQuat(glm::quat& value) const
{
    float wxyz[4];
    ReadFloats(m_string, wxyz, 4);
    value.w = wxyz[0];
    value.x = wxyz[1];
    value.y = wxyz[2];
    value.z = wxyz[3];
}

void ParameterReader::GetMat3(glm::mat3& value) const { ReadFloats(m_string, glm::value_ptr(value), 9); }

void ParameterReader::GetMat4(glm::mat4& value) const { ReadFloats(m_string, glm::value_ptr(value), 16); }

int ParameterReader::GetComponentCount() const { return static_cast<int>(SplitOnWhitespace(m_string).size()); }

std::string ParameterReader::SetInt(int value) { return std::to_string(value); }

std::string ParameterReader::SetFloat(float value)
{
    // The "%f" form of the C locale, whatever locale the process runs in.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

std::string ParameterReader::SetBool(bool value) { return value ? "True" : "False"; }

std::string ParameterReader::SetVec2(const glm::vec2& value) { return FormatFloats(glm::value_ptr(value), 2); }

std::string ParameterReader::SetVec3(const glm::vec3& value) { return FormatFloats(glm::value_ptr(value), 3); }

std::string ParameterReader::SetVec4(const glm::vec4& value) { return FormatFloats(glm::value_ptr(value), 4); }

std::string ParameterReader::SetQuat(const glm::quat& value)
{
    const float wxyz[4] = {value.w, value.x, value.y, value.z};
    return FormatFloats(wxyz, 4);
}

std::string ParameterReader::SetMat3(const glm::mat3& value) { return FormatFloats(glm::value_ptr(value), 9); }

std::string ParameterReader::SetMat4(const glm::mat4& value) { return FormatFloats(glm::value_ptr(value), 16); }
