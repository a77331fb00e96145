#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Where an image's samples sit in space, as image files describe it.
struct RegistrationGeometry
{
    // 2 or 3; a 2-D image has one plane (size[2] is 1).
    uint32_t dimension = 3;
    std::array<uint64_t, 3> size{1, 1, 1};
    std::array<double, 3> spacing{1.0, 1.0, 1.0};
    std::array<double, 3> origin{0.0, 0.0, 0.0};
    // Row by row; column i is the direction of axis i.
    std::array<double, 9> direction{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};

    uint64_t VoxelCount() const { return size[0] * size[1] * size[2]; }
};

// One scalar image as registration reads, exchanges and writes it: one float per
// voxel, x fastest, then y, then z.
struct RegistrationImage
{
    RegistrationGeometry geometry;
    std::vector<float> samples;
};
