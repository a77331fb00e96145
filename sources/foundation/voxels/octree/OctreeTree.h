#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

// An axis-aligned box in the volume's model space.
struct OctreeBox
{
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

// Breadth-first node numbering of a tree of order K (8, or 4 for a plane
// pyramid): root 0, the children of v are v*K + 1 to v*K + K.
namespace OctreeTree
{
// Nodes of a tree of height h: (K^(h+1) - 1) / (K - 1); 0 when K < 2 or the count
// does not fit below limit.
uint64_t NodeCount(int k, int height, uint64_t limit = UINT64_MAX);
// Index of the first node of the level.
uint64_t LevelStart(int k, int level);
// Steps from v up to the root.
int Depth(int k, uint64_t v);
// Child i of the box: bit 0 takes the upper half in x, bit 1 in y, bit 2 in z; a
// quadtree keeps the parent's z. Any other K asserts and yields an all-zero box.
OctreeBox ChildBox(int k, const OctreeBox& box, int i);
} // namespace OctreeTree
