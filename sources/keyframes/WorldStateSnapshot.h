#pragma once

#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstring>

namespace KeyFrames
{
// A world state of its own: a fresh state whose fixed record is a byte copy of the
// source's and whose dynamic block is a copy of the source's. Plain copies of a
// world state share the fixed record, which a key must not.
StateSync::WorldState SnapshotWorldState(const StateSync::WorldState& source);

// Reads and writes of one field of a state's fixed record. The record is packed,
// so its fields are copied, never referenced.
template <typename T>
T ReadGlobal(const StateSync::WorldState& state, size_t offset)
{
    T value{};
    std::memcpy(&value, state.GetGlobalBytes() + offset, sizeof(T));
    return value;
}

template <typename T>
void WriteGlobal(StateSync::WorldState& state, size_t offset, const T& value)
{
    std::memcpy(state.GetGlobalBytes() + offset, &value, sizeof(T));
}

// The head pose of user slot 0 (column 3 holds the position).
constexpr size_t kFirstHeadOffset = offsetof(StateSync::GlobalState, headTransforms);
constexpr size_t kProjectOffset = offsetof(StateSync::GlobalState, projectTransformation);
constexpr size_t kAttachedProjectOffset = offsetof(StateSync::GlobalState, attachedProjectTransformation);
constexpr size_t kMeshOffset = offsetof(StateSync::GlobalState, meshTransformation);
constexpr size_t kAttachedMeshOffset = offsetof(StateSync::GlobalState, attachedMeshTransformation);
constexpr size_t kCutplanesOffset = offsetof(StateSync::GlobalState, cutplanes);
constexpr size_t kRoiOffset = offsetof(StateSync::GlobalState, roi);
constexpr size_t kSurfaceOpacityOffset = offsetof(StateSync::GlobalState, surfaceGlobalOpacity);
constexpr size_t kRotationCountOffset = offsetof(StateSync::GlobalState, spinRotationCount);
constexpr size_t kRotationDirectionOffset = offsetof(StateSync::GlobalState, spinRotationDirection);
constexpr size_t kRotationPointOffset = offsetof(StateSync::GlobalState, spinRotationPoint);

// The dynamic slots the key frames blend.
constexpr int kAttachedProjectSlot = 1;
constexpr int kShaderUniformsSlot = 2;
constexpr int kAttachedShaderUniformsSlot = 3;
constexpr int kTransferFunctionColorsSlot = 18;
constexpr int kTransferFunctionOpacitySlot = 19;

inline glm::mat4 GetFirstHeadTransform(const StateSync::WorldState& state)
{
    return ReadGlobal<glm::mat4>(state, kFirstHeadOffset);
}
inline void SetFirstHeadTransform(StateSync::WorldState& state, const glm::mat4& transform)
{
    WriteGlobal(state, kFirstHeadOffset, transform);
}
} // namespace KeyFrames

namespace KeyFrames
{
// Gives target the fixed record and dynamic block of source in place, so that every
// holder of target's record sees the new values.
void CopyWorldStateInto(StateSync::WorldState& target, const StateSync::WorldState& source);
} // namespace KeyFrames
