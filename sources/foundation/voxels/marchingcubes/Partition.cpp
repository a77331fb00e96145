#include "foundation/voxels/marchingcubes/Partition.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/tqassert.h"

#include <algorithm>
#include <climits>

namespace MarchingCubes
{
namespace
{
constexpr uint32_t s_directionMasks[s_directionCount] = {1, 2, 4, 3, 5, 6, 7};

// The direction whose octant bits are mask (1 to 7).
int DirectionOfMask(uint32_t mask)
{
    for (int direction = 0; direction < s_directionCount; ++direction)
        if (s_directionMasks[direction] == mask)
            return direction;
    return -1;
}
} // namespace

uint32_t DirectionMask(int direction)
{
    return direction >= 0 && direction < s_directionCount ? s_directionMasks[direction] : 0;
}

bool BoxesOverlap(const Box& a, const Box& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(a.first[axis] < b.second[axis] && a.second[axis] > b.first[axis]))
            return false;
    return true;
}

ClippedRegion ClipRoiToLeaf(const Box& region, const Box& leaf, float leafSize)
{
    return ClipRoiToLeaf(region, leaf, leafSize, ConfigManager::GetBoolVariable("watertight"));
}

ClippedRegion ClipRoiToLeaf(const Box& region, const Box& leaf, float leafSize, bool watertight)
{
    ClippedRegion clipped;
    const float scale = 1.0f / leafSize;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = leaf.first[axis];
        const float high = leaf.second[axis];
        if (watertight)
        {
            clipped.closeMin[axis] = low <= region.first[axis] && region.first[axis] <= high;
            clipped.closeMax[axis] = low <= region.second[axis] && region.second[axis] <= high;
        }
        clipped.box.first[axis] = std::min(std::max((region.first[axis] - low) * scale, 0.0f), 1.0f);
        clipped.box.second[axis] = std::min(std::max((region.second[axis] - low) * scale, 0.0f), 1.0f);
    }
    return clipped;
}

int32_t NeighbourNode(int32_t node, int direction)
{
    const uint32_t mask = DirectionMask(direction);
    if (node <= 0 || mask == 0)
        return -1;
    const uint32_t octant = static_cast<uint32_t>(node - 1) % 8;
    const int32_t parent = (node - 1) / 8;
    // Near the top of the 32-bit range a sibling may have no number: compute wide.
    const auto narrow = [](int64_t n) { return n <= INT32_MAX ? static_cast<int32_t>(n) : -1; };
    if ((octant & mask) == 0)
        return narrow(int64_t{node} + mask);
    // The neighbour lies under the parent's neighbour along the axes on which this
    // node is already the upper half.
    const int32_t parentNeighbour = NeighbourNode(parent, DirectionOfMask(octant & mask));
    if (parentNeighbour < 0)
        return -1;
    return narrow(8 * int64_t{parentNeighbour} + 1 + (octant ^ mask));
}

SeamSlab SeamBox(const glm::ivec3& blockSize, int direction)
{
    const uint32_t mask = DirectionMask(direction);
    if (mask == 0)
        return {blockSize, blockSize};
    SeamSlab slab;
    for (int axis = 0; axis < 3; ++axis)
    {
        const bool across = (mask >> axis) & 1u;
        slab.extent[axis] = across ? 1 : blockSize[axis];
        slab.origin[axis] = across ? blockSize[axis] : 0;
    }
    return slab;
}
} // namespace MarchingCubes

MarchingCubes::Box OctantBox(const MarchingCubes::Box& box, int k)
{
    if (k < 0 || k > 7)
    {
        ZVASSERT(false, "Octant %d outside 0 to 7", k);
        return box;
    }
    const glm::vec3 centre = (box.first + box.second) / 2.0f;
    MarchingCubes::Box octant = box;
    for (int axis = 0; axis < 3; ++axis)
    {
        if ((k >> axis) & 1)
            octant.first[axis] = centre[axis];
        else
            octant.second[axis] = centre[axis];
    }
    return octant;
}
