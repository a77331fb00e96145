#include "configsettings/ConfigValueText.h"

#include "tqframework/tqassert.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace ConfigValueText
{
namespace
{
std::string FloatText(float value)
{
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
    if (length >= 0 && static_cast<size_t>(length) < sizeof(buffer))
        return std::string(buffer, static_cast<size_t>(length));
    // Only huge magnitudes need more room than the buffer.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%f", static_cast<double>(value));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string JoinFloats(const float* components, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            text += ' ';
        text += FloatText(components[i]);
    }
    return text;
}

std::vector<std::string> SplitOnWhitespace(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> tokens;
    std::string token;
    while (stream >> token)
        tokens.push_back(token);
    return tokens;
}

// Reads the numbers present into the first components; never more than count.
void ReadFloats(const std::string& text, float* components, int count)
{
    const std::vector<std::string> tokens = SplitOnWhitespace(text);
    const size_t present = std::min(tokens.size(), static_cast<size_t>(count));
    for (size_t i = 0; i < present; ++i)
        components[i] = static_cast<float>(std::atof(tokens[i].c_str()));
}
} // namespace

std::string ToText(bool value)
{
    return value ? "True" : "False";
}

std::string ToText(int value)
{
    return std::to_string(value);
}

std::string ToText(float value)
{
    return FloatText(value);
}

std::string ToText(const glm::vec2& value)
{
    return JoinFloats(glm::value_ptr(value), 2);
}

std::string ToText(const glm::vec3& value)
{
    return JoinFloats(glm::value_ptr(value), 3);
}

std::string ToText(const glm::vec4& value)
{
    return JoinFloats(glm::value_ptr(value), 4);
}

std::string ToText(const glm::quat& value)
{
    const float wxyz[4] = {value.w, value.x, value.y, value.z};
    return JoinFloats(wxyz, 4);
}

std::string ToText(const glm::mat3& value)
{
    return JoinFloats(glm::value_ptr(value), 9);
}

std::string ToText(const glm::mat4& value)
{
    return JoinFloats(glm::value_ptr(value), 16);
}

std::string ToText(const std::string& value)
{
    return value;
}

void FromText(const std::string& text, bool& value)
{
    ZVASSERT(text == "True" || text == "False" || text == "0" || text == "1",
             "Wrong string value for Bool variable. Got %s, expected \"True\" or \"False\"", text.c_str());
    value = text == "True" || text == "1";
}

void FromText(const std::string& text, int& value)
{
    value = std::atoi(text.c_str());
}

void FromText(const std::string& text, float& value)
{
    value = static_cast<float>(std::atof(text.c_str()));
}

void FromText(const std::string& text, glm::vec2& value)
{
    ReadFloats(text, glm::value_ptr(value), 2);
}

void FromText(const std::string& text, glm::vec3& value)
{
    ReadFloats(text, glm::value_ptr(value), 3);
}

void FromText(const std::string& text, glm::vec4& value)
{
    ReadFloats(text, glm::value_ptr(value), 4);
}

void FromText(const std::string& text, glm::quat& value)
{
    float wxyz[4] = {value.w, value.x, value.y, value.z};
    ReadFloats(text, wxyz, 4);
    value.w = wxyz[0];
    value.x = wxyz[1];
    value.y = wxyz[2];
    value.z = wxyz[3];
}

void FromText(const std::string& text, glm::mat3& value)
{
    ReadFloats(text, glm::value_ptr(value), 9);
}

void FromText(const std::string& text, glm::mat4& value)
{
    ReadFloats(text, glm::value_ptr(value), 16);
}

void FromText(const std::string& text, std::string& value)
{
    value = text;
}
} // namespace ConfigValueText
