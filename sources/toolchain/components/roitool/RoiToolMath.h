#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <utility>
#include <vector>

// The arithmetic of the ROI tool, free of any project.
namespace RoiToolMath
{
// Distances in the room below which a handle is grabbed, and below which its
// candidate sphere is drawn.
inline constexpr float kGrabDistance = 0.03f;
inline constexpr float kCandidateDistance = 0.2f;
// Stroke flags above the mask id.
inline constexpr uint32_t kEraseCurrentMaskFlag = 256;
inline constexpr uint32_t kEraseFlag = 512;
inline constexpr uint32_t kMaskBlankFlag = 4096;
// The largest mask id whose stroke peers read back as that id.
inline constexpr int kLargestSharedMaskId = 255;

// Index of the entry nearest to the point; the first of equal distances; -1 for none.
int FindNearestPoint(const glm::vec3& point, const std::vector<glm::vec3>& list);

// (id - 1) mod cycle + 1 with a signed remainder, so id 0 gives 0.
int CycleColourIndex(int id, int cycle);

// The box of one finest-level block around the point, or one block's size centred on
// the origin when the point lies outside [min, max].
std::pair<glm::vec3, glm::vec3> BlockBoxAt(const glm::vec3& point, glm::vec3 min, glm::vec3 max, int pyramidHeight);

// The colour of a candidate handle at distance d (0.03 <= d < 0.2 fades red to blue).
glm::ivec4 CandidateColour(float d);

// The flags word of a shared stroke.
uint32_t StrokeFlags(int maskId, bool erasing, bool eraseCurrentMask, bool maskBlank);

// Every element finite.
bool IsFinite(const glm::vec3& v);
} // namespace RoiToolMath
