#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Finds the bright structure in a square patch of the volume rendered ahead of the
// skeleton tool: its weighted centre and the radius of its cross-section, both in
// pixels. Frame thread only (the working buffers are shared).
namespace SnapAnalysis
{
inline constexpr int kPatchSize = 512;

struct Result
{
    int cx = kPatchSize / 2;
    int cy = kPatchSize / 2;
    // Not finite when no ring of the profile carries signal.
    float radius = 0.0f;
};

// The image is kPatchSize x kPatchSize bytes, rows of kPatchSize. The centre is
// the centroid of the fourth powers of the values; the radius is sqrt(2 h), h the
// mean of the cubed ring radii weighted by the fourth power of each ring's median
// and its radius, over the rings that hold at least twice their radius in pixels.
// A black image gives the middle and radius 5. Nothing for an image of another size.
std::optional<Result> Analyse(const uint8_t* image, size_t size);
} // namespace SnapAnalysis
