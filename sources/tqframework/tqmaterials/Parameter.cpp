#include "tqframework/tqmaterials/Parameter.h"

#include "tqframework/tqassert.h"
#include "tqframework/tqparameterreader.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <pugixml.hpp>

#include <cstring>
#include <string>

namespace TQ
{
namespace
{
void WriteFloats(uint32_t* destination, const float* values, size_t count)
{
    std::memcpy(destination, values, count * sizeof(float));
}
} // namespace

Parameter::Parameter(const Shader::UniformInfo& uniform, uint32_t offset, bool global)
    : m_location(uniform.location), m_type(uniform.type), m_count(uniform.count)
{
    SetOffset(offset, global);
}

uint32_t Parameter::SlotCount(int32_t type)
{
    switch (type)
    {
    case Shader::TQ_INT:
    case Shader::TQ_FLOAT:
    case Shader::TQ_SAMPLER_2D:
    case Shader::TQ_SAMPLER_3D: return 1;
    case Shader::TQ_FLOAT_VEC2:
    case GL_INT_VEC2: return 2;
    case Shader::TQ_FLOAT_VEC3:
    case GL_INT_VEC3: return 3;
    case Shader::TQ_FLOAT_VEC4:
    case GL_INT_VEC4: return 4;
    case Shader::TQ_FLOAT_MAT3: return 9;
    case Shader::TQ_FLOAT_MAT4: return 16;
    default: return 0;
    }
}

void Parameter::SetInt(uint32_t* buffer, int32_t value) const
{
    // A value of another type could run past this parameter's slots: not written.
    const bool matches =
        GetType() == Shader::TQ_INT || GetType() == Shader::TQ_SAMPLER_2D || GetType() == Shader::TQ_SAMPLER_3D;
    ZVASSERT(GetType() == Shader::TQ_INT || GetType() == Shader::TQ_SAMPLER_2D || GetType() == Shader::TQ_SAMPLER_3D,
             "Parameter type %d", GetType());
    if (matches)
        std::memcpy(buffer + GetOffset(), &value, 4);
}

void Parameter::SetFloat(uint32_t* buffer, float value) const
{
    // A value of another type could run past this parameter's slots: not written.
    const bool matches = GetType() == Shader::TQ_FLOAT;
    ZVASSERT(GetType() == Shader::TQ_FLOAT, "Parameter type %d", GetType());
    if (matches)
        WriteFloats(buffer + GetOffset(), &value, 1);
}

void Parameter::SetVec2(uint32_t* buffer, const glm::vec2& value) const
{
    // A value of another type could run past this parameter's slots: not written.
    const bool matches = GetType() == Shader::TQ_FLOAT_VEC2;
    ZVASSERT(GetType() == Shader::TQ_FLOAT_VEC2, "Parameter type %d", GetType());
    if (matches)
        WriteFloats(buffer + GetOffset(), glm::value_ptr(value), 2);
}

void Parameter::SetVec3(uint32_t* buffer, const glm::vec3& value) const
{
    // A value of another type could run past this parameter's slots: not written.
    const bool matches = GetType() == Shader::TQ_FLOAT_VEC3;
    ZVASSERT(GetType() == Shader::TQ_FLOAT_VEC3, "Parameter type %d", GetType());
    if (matches)
        WriteFloats(buffer + GetOffset(), glm::value_ptr(value), 3);
}

void Parameter::SetVec4(uint32_t* buffer, const glm::vec4& value) const
{
    // A value of another type could run past this parameter's slots: not written.
    const bool matches = GetType() == Shader::TQ_FLOAT_VEC4;
    ZVASSERT(GetType() == Shader::TQ_FLOAT_VEC4, "Parameter type %d", GetType());
    if (matches)
        WriteFloats(buffer + GetOffset(), glm::value_ptr(value), 4);
}

void Parameter::SetMat3(uint32_t* buffer, const glm::mat3& value) const
{
    // A value of another type could run past this parameter's slots: not written.
    const bool matches = GetType() == Shader::TQ_FLOAT_MAT3;
    ZVASSERT(GetType() == Shader::TQ_FLOAT_MAT3, "Parameter type %d", GetType());
    if (matches)
        WriteFloats(buffer + GetOffset(), glm::value_ptr(value), 9);
}

void Parameter::SetMat4(uint32_t* buffer, const glm::mat4& value) const
{
    // A value of another type could run past this parameter's slots: not written.
    const bool matches = GetType() == Shader::TQ_FLOAT_MAT4;
    ZVASSERT(GetType() == Shader::TQ_FLOAT_MAT4, "Parameter type %d", GetType());
    if (matches)
        WriteFloats(buffer + GetOffset(), glm::value_ptr(value), 16);
}

void Parameter::Upload(const uint32_t* instanceValues, const uint32_t* globalValues) const
{
    const uint32_t* buffer = IsGlobal() ? globalValues : instanceValues;
    if (!buffer || m_location == -1)
        return;
    const uint32_t* slot = buffer + GetOffset();
    float floats[16];
    int32_t integer = 0;
    switch (m_type)
    {
    case Shader::TQ_INT:
    case Shader::TQ_SAMPLER_2D:
    case Shader::TQ_SAMPLER_3D:
        std::memcpy(&integer, slot, 4);
        glUniform1i(m_location, integer);
        break;
    case Shader::TQ_FLOAT:
        std::memcpy(floats, slot, 4);
        glUniform1fv(m_location, 1, floats);
        break;
    case Shader::TQ_FLOAT_VEC2:
        std::memcpy(floats, slot, 8);
        glUniform2fv(m_location, 1, floats);
        break;
    case Shader::TQ_FLOAT_VEC3:
        std::memcpy(floats, slot, 12);
        glUniform3fv(m_location, 1, floats);
        break;
    case Shader::TQ_FLOAT_VEC4:
        std::memcpy(floats, slot, 16);
        glUniform4fv(m_location, 1, floats);
        break;
    case Shader::TQ_FLOAT_MAT3:
        std::memcpy(floats, slot, 36);
        glUniformMatrix3fv(m_location, 1, GL_FALSE, floats);
        break;
    case Shader::TQ_FLOAT_MAT4:
        std::memcpy(floats, slot, 64);
        glUniformMatrix4fv(m_location, 1, GL_FALSE, floats);
        break;
    default: break;
    }
}

void Parameter::Parse(const pugi::xml_node& element, uint32_t* buffer, size_t bufferSlots) const
{
    const std::string type = element.attribute("type").as_string("");
    const ParameterReader reader(element.attribute("value").as_string(""));
    // The XML type decides how the text is read and how many slots it fills.
    size_t count = 0;
    if (type == "int" || type == "sampler2D" || type == "sampler3D" || type == "samplerCube" || type == "float")
        count = 1;
    else if (type == "vec2")
        count = 2;
    else if (type == "vec3")
        count = 3;
    else if (type == "vec4")
        count = 4;
    else if (type == "mat3")
        count = 9;
    else if (type == "mat4")
        count = 16;
    // The value must still fit in the buffer. A parameter without slots (a cube
    // sampler) stores nothing: its offset is the next parameter's first slot.
    if (count == 0 || !buffer || GetSlotCount() == 0 || GetOffset() + count > bufferSlots)
        return;
    uint32_t* destination = buffer + GetOffset();
    if (type == "float")
    {
        float value = 0.0f;
        reader.GetFloat(value);
        WriteFloats(destination, &value, 1);
    }
    else if (count == 1)
    {
        int value = 0;
        reader.GetInt(value);
        std::memcpy(destination, &value, 4);
    }
    else if (type == "vec2")
    {
        glm::vec2 value;
        reader.GetVec2(value);
        WriteFloats(destination, glm::value_ptr(value), 2);
    }
    else if (type == "vec3")
    {
        glm::vec3 value;
        reader.GetVec3(value);
        WriteFloats(destination, glm::value_ptr(value), 3);
    }
    else if (type == "vec4")
    {
        glm::vec4 value;
        reader.GetVec4(value);
        WriteFloats(destination, glm::value_ptr(value), 4);
    }
    else if (type == "mat3")
    {
        glm::mat3 value;
        reader.GetMat3(value);
        WriteFloats(destination, glm::value_ptr(value), 9);
    }
    else
    {
        glm::mat4 value;
        reader.GetMat4(value);
        WriteFloats(destination, glm::value_ptr(value), 16);
    }
}
} // namespace TQ
