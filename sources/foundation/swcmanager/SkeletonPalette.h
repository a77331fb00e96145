#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

// The 24 colours of skeletons: by structure type, by component and for Sholl
// spheres. Any index picks entry index mod 24.
namespace SkeletonPalette
{
glm::ivec3 GetColor(uint64_t index);
// The same colour as floats (0 to 255).
glm::vec3 GetColorF(uint64_t index);
} // namespace SkeletonPalette
