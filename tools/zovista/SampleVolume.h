#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

// The kinds of generated volume:
// - Smooth: a dozen wide blobs, each spanning a large part of the volume, over a
//   bright background with uniform noise;
// - Cells: what a fluorescence microscope records: a few hundred compact blobs of
//   varied size on a dim background with read noise, every voxel with the shot noise
//   of its brightness; about 5 % of the voxels are bright.
enum class SampleKind
{
    Smooth,
    Cells
};

// A deterministic test volume of 16-bit samples, written as one multi-page TIFF
// (one page per z-slice). The same size, seed and kind always give the same file.
// False, with the reason in error, when the file cannot be written.
bool WriteSampleVolume(const std::string& path, glm::ivec3 size, uint32_t seed, std::string& error,
                       SampleKind kind = SampleKind::Smooth);

// The level above which a voxel of a Cells volume counts as bright.
constexpr uint16_t kCellsBrightLevel = 400;
