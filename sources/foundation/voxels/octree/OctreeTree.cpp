#include "foundation/voxels/octree/OctreeTree.h"

#include "tqframework/tqassert.h"

namespace OctreeTree
{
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
