#pragma once

#include <glm/vec3.hpp>

#include <map>

// Orders brick positions by x, then y, then z.
struct comparator
{
    bool operator()(const glm::ivec3& a, const glm::ivec3& b) const
    {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.y != b.y)
            return a.y < b.y;
        return a.z < b.z;
    }
};

// A leaf's position in brick units to its node path.
using BrickTable = std::map<glm::ivec3, int, comparator>;

// Walks the tree of order k below path (at the given depth, starting at offset)
// and records every leaf at its position; scale is the tree's extent in bricks
// (2^L for an octree of L halvings). An existing entry is overwritten.
void FillTable(int k, BrickTable& table, int path, int depth, glm::ivec3 offset, int blockCountPerFrame, int scale);
