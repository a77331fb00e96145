#include "foundation/voxels/conversion/OctreeLayout.h"

#include "projectfileio/BlockTree.h"

#include <climits>

namespace
{
uint64_t Voxels(glm::ivec3 size)
{
    return static_cast<uint64_t>(size.x) * static_cast<uint64_t>(size.y) * static_cast<uint64_t>(size.z);
}

int RoundUpTo4(int side)
{
    return (side + 3) / 4 * 4;
}
} // namespace

// The node count of the tallest tree is stored as an int.
static_assert(ProjectIO::BlockTree::NodesUpToLevel(ProjectIO::BlockTree::kTreeK, OctreeLayout::kMaxPyramidHeight) <=
              INT_MAX);

bool OctreeLayout::Compute(glm::ivec3 imageSize, uint64_t maxVoxels, OctreeLayout& layout)
{
    if (imageSize.x <= 0 || imageSize.y <= 0 || imageSize.z <= 0 || maxVoxels == 0)
        return false;
    glm::ivec3 brick = imageSize;
    int height = 0;
    while (Voxels(brick) > maxVoxels)
    {
        brick = brick / 2 + brick % 2;
        if (++height > kMaxPyramidHeight)
            return false;
    }
    layout.blockSize = glm::ivec3(RoundUpTo4(brick.x), RoundUpTo4(brick.y), RoundUpTo4(brick.z));
    layout.pyramidHeight = height;
    layout.paddedSize = layout.blockSize * (1 << height);
    layout.blockCountPerFrame =
        static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(ProjectIO::BlockTree::kTreeK, height));
    return true;
}

uint64_t MinimalConversionRAM(glm::ivec3 imageSize, uint64_t bytesPerVoxel, uint64_t maxVoxels)
{
    if (imageSize.x <= 0 || imageSize.y <= 0 || imageSize.z <= 0)
        return 0;
    glm::ivec3 brick = imageSize;
    int height = 0;
    while (Voxels(brick) > maxVoxels)
    {
        brick /= 2;
        ++height;
    }
    const uint64_t bytes = 3 * Voxels(brick) * bytesPerVoxel;
    return height > 0 ? bytes * 8 : bytes;
}
