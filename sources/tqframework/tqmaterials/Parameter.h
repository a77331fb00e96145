#pragma once

#include "tqframework/tqshader/Shader.h"

#include <cstdint>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace pugi
{
class xml_node;
}

namespace TQ
{
// One uniform of a material's program, seen as a typed slot in a flat buffer of
// 4-byte values: the instance's own buffer, or the library's global buffer when
// the global flag is set.
class Parameter
{
public:
    static constexpr uint32_t kGlobalFlag = 0x80000000u;

    Parameter() = default;
    Parameter(const Shader::UniformInfo& uniform, uint32_t offset, bool global);

    int32_t GetLocation() const { return m_location; }
    int32_t GetType() const { return m_type; }
    int32_t GetCount() const { return m_count; }
    uint32_t GetOffset() const { return m_slot & ~kGlobalFlag; }
    bool IsGlobal() const { return (m_slot & kGlobalFlag) != 0; }
    void SetOffset(uint32_t offset, bool global) { m_slot = (offset & ~kGlobalFlag) | (global ? kGlobalFlag : 0); }

    // Slots of a value of the GL type; 0 for types that are not stored.
    static uint32_t SlotCount(int32_t type);
    uint32_t GetSlotCount() const { return SlotCount(m_type); }

    // Each writes at buffer + offset after checking the parameter's type.
    void SetInt(uint32_t* buffer, int32_t value) const;
    void SetFloat(uint32_t* buffer, float value) const;
    void SetVec2(uint32_t* buffer, const glm::vec2& value) const;
    void SetVec3(uint32_t* buffer, const glm::vec3& value) const;
    void SetVec4(uint32_t* buffer, const glm::vec4& value) const;
    void SetMat3(uint32_t* buffer, const glm::mat3& value) const;
    void SetMat4(uint32_t* buffer, const glm::mat4& value) const;

    // Sends the value to the bound program, from the global buffer when the flag is set.
    void Upload(const uint32_t* instanceValues, const uint32_t* globalValues) const;
    // Writes the element's "value", read as its "type" says, into the buffer of
    // bufferSlots slots. A value that would not fit is not written.
    void Parse(const pugi::xml_node& element, uint32_t* buffer, size_t bufferSlots) const;

private:
    int32_t m_location = -1;
    int32_t m_type = 0;
    int32_t m_count = 0;
    uint32_t m_slot = 0;
};
} // namespace TQ
