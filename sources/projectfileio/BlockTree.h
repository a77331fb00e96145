#pragma once

#include <cstdint>

// Numbering of the octree of blocks. The root is path 0 and the children of node v
// are K*v+1 .. K*v+K; level L (root = 0) holds the paths (K^L-1)/(K-1) up to
// (K^(L+1)-1)/(K-1) - 1. With K = 8 this is the block file's numbering.
namespace ProjectIO::BlockTree
{
constexpr int kTreeK = 8;

// Nodes of levels 0 to height: (K^(height+1) - 1) / (K - 1). Saturates at
// UINT64_MAX instead of wrapping for absurd heights.
constexpr uint64_t NodesUpToLevel(int treeK, int height)
{
    if (treeK < 2 || height < 0)
        return height < 0 ? 0 : static_cast<uint64_t>(height) + 1;
    uint64_t power = 1;
    for (int level = 0; level <= height; ++level)
    {
        if (power > UINT64_MAX / static_cast<uint64_t>(treeK))
            return UINT64_MAX;
        power *= static_cast<uint64_t>(treeK);
    }
    return (power - 1) / static_cast<uint64_t>(treeK - 1);
}

// The first path of a level.
constexpr uint64_t FirstPathOfLevel(int treeK, int level)
{
    return level <= 0 ? 0 : NodesUpToLevel(treeK, level - 1);
}

// Child i (0 to K-1) of node v.
inline int64_t ChildPath(int treeK, int64_t node, int child)
{
    return static_cast<int64_t>(treeK) * node + child + 1;
}

// The level of a path: the root is level 0.
inline int LevelOfPath(int treeK, int64_t path)
{
    int level = 0;
    while (path > 0)
    {
        path = (path - 1) / treeK;
        ++level;
    }
    return level;
}
} // namespace ProjectIO::BlockTree
