#include "configsettings/ConfigValueText.h"

#include "tqframework/tqparameterreader.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <vector>

namespace ConfigValueText
{
namespace
{
// Reads the numbers present into the first components and leaves the rest alone:
// the parameter reader would zero them, which is no identity for a matrix or a rotation.
void ReadFloats(const std::string& text, float* components, size_t count)
{
    const std::vector<std::string> tokens = SplitOnWhitespace(text);
    const size_t present = std::min(tokens.size(), count);
    for (size_t i = 0; i < present; ++i)
        ParameterReader(tokens[i]).GetFloat(components[i]);
}
} // namespace

std::string ToText(bool value)
{
    return ParameterReader::SetBool(value);
}

std::string ToText(int value)
{
    return ParameterReader::SetInt(value);
}

std::string ToText(float value)
{
    return ParameterReader::SetFloat(value);
}

std::string ToText(const glm::vec2& value)
{
    return ParameterReader::SetVec2(value);
}

std::string ToText(const glm::vec3& value)
{
    return ParameterReader::SetVec3(value);
}

std::string ToText(const glm::vec4& value)
{
    return ParameterReader::SetVec4(value);
}

std::string ToText(const glm::quat& value)
{
    return ParameterReader::SetQuat(value);
}

std::string ToText(const glm::mat3& value)
{
    return ParameterReader::SetMat3(value);
}

std::string ToText(const glm::mat4& value)
{
    return ParameterReader::SetMat4(value);
}

std::string ToText(const std::string& value)
{
    return value;
}

void FromText(const std::string& text, bool& value)
{
    ParameterReader(text).GetBool(value);
}

void FromText(const std::string& text, int& value)
{
    ParameterReader(text).GetInt(value);
}

void FromText(const std::string& text, float& value)
{
    ParameterReader(text).GetFloat(value);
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
    value = glm::quat(wxyz[0], wxyz[1], wxyz[2], wxyz[3]);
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
