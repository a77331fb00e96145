#pragma once

#include "statesync/WorldState.h"

#include <cstddef>
#include <cstring>

namespace ZvTest
{
// The value of type T at a byte offset of the state's fixed record.
template <typename T>
T At(const StateSync::WorldState& state, size_t offset)
{
    T value;
    std::memcpy(&value, state.GetGlobalBytes() + offset, sizeof(T));
    return value;
}
} // namespace ZvTest
