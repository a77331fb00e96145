#include "foundation/voxels/octree/OctreeTree.h"

#include "tqframework/tqassert.h"

namespace OctreeTree
{
uint64_t NodeCount(int k, int height, uint64_t limit)
{
    if (k < 2 || height < 0)
        return 0;
    uint64_t count = 0;
    uint64_t levelNodes = 1;
    for (int level = 0; level <= height; ++level)
    {
        if (levelNodes > limit - count)
            return 0;
        count += levelNodes;
        if (level < height && levelNodes > limit / static_cast<uint64_t>(k))
            return 0;
        levelNodes *= static_cast<uint64_t>(k);
    }
    return count;
}

uint64_t LevelStart(int k, int level)
{
    return level <= 0 ? 0 : NodeCount(k, level - 1);
}

int Depth(int k, uint64_t v)
{
    int depth = 0;
    while (v > 0)
    {
        v = (v - 1) / static_cast<uint64_t>(k);
        ++depth;
    }
    return depth;
}

OctreeBox ChildBox(int k, const OctreeBox& box, int i)
{
    if (k != 8 && k != 4)
    {
        ZVASSERT(false, "false");
        return OctreeBox{};
    }
    const glm::vec3 centre = (box.min + box.max) * 0.5f;
    OctreeBox child = box;
    const int axes = k == 8 ? 3 : 2;
    for (int axis = 0; axis < axes; ++axis)
    {
        if (i & (1 << axis))
            child.min[axis] = centre[axis];
        else
            child.max[axis] = centre[axis];
    }
    return child;
}
} // namespace OctreeTree
