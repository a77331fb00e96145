#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

// How a volume is cut into an octree of equal bricks: the brick size, the number
// of halvings from the whole image down to one brick, and the volume the tree
// covers once the image is padded to whole bricks.
struct OctreeLayout
{
    glm::ivec3 blockSize{0};
    glm::ivec3 paddedSize{0};
    int pyramidHeight = 0;
    // Nodes of one time point: (8^(L+1) - 1) / 7.
    int blockCountPerFrame = 0;

    // The most halvings a tree may have: its node table must stay below 2^30 entries.
    static constexpr int kMaxPyramidHeight = 9;

    // Halves every side (rounding up) until a brick holds at most maxVoxels voxels,
    // then rounds the brick sides up to multiples of 4. False for an empty image or
    // one that would need more than kMaxPyramidHeight halvings.
    static bool Compute(glm::ivec3 imageSize, uint64_t maxVoxels, OctreeLayout& layout);
};

// The least RAM a conversion needs: three bricks of the truncated halving (no
// rounding up, no multiple of 4), eight times that when the tree has inner nodes.
// 0 for an empty image.
uint64_t MinimalConversionRAM(glm::ivec3 imageSize, uint64_t bytesPerVoxel, uint64_t maxVoxels);
