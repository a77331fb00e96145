#pragma once

#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// The items of the shared world state that the narration player reads and writes
// itself, beside the records it applies.
namespace NarrationItems
{
template <typename T>
T Read(const StateSync::WorldState& state, size_t offset)
{
    T value{};
    std::memcpy(&value, state.GetGlobalBytes() + offset, sizeof(T));
    return value;
}

template <typename T>
void Write(StateSync::WorldState& state, size_t offset, const T& value)
{
    std::memcpy(state.GetGlobalBytes() + offset, &value, sizeof(T));
}

inline glm::vec3 ReadVec3(const StateSync::WorldState& state, size_t offset)
{
    float values[3];
    std::memcpy(values, state.GetGlobalBytes() + offset, sizeof(values));
    return glm::vec3(values[0], values[1], values[2]);
}

inline glm::mat4 ReadMatrix(const StateSync::WorldState& state, size_t offset)
{
    glm::mat4 matrix;
    std::memcpy(glm::value_ptr(matrix), state.GetGlobalBytes() + offset, sizeof(float) * 16);
    return matrix;
}

inline void WriteMatrix(StateSync::WorldState& state, size_t offset, const glm::mat4& matrix)
{
    std::memcpy(state.GetGlobalBytes() + offset, glm::value_ptr(matrix), sizeof(float) * 16);
}

// Dynamic slots of the items the player reads.
constexpr int kOpenedProjectSlot = 0;
constexpr int kAttachedProjectSlot = 1;
constexpr int kFirstToolSlot = 4;
constexpr int kSecondToolSlot = 5;

// A slot's value, or the empty value when the slot is empty or damaged.
template <typename T>
T ReadDynamic(const StateSync::WorldState& state, int slot)
{
    T value{};
    try
    {
        state.m_dynamicState.GetEntry(slot, value);
    }
    catch (const std::exception&)
    {
        value = T{};
    }
    return value;
}
} // namespace NarrationItems
