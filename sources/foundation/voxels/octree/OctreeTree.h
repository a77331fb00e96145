#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

// An axis-aligned box in the volume's model space.
struct OctreeBox
{
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

// The boxes of a tree of order K (8, or 4 for a plane pyramid), numbered as the
// block file numbers its nodes (ProjectIO::BlockTree).
namespace OctreeTree
{
// Child i of the box: bit 0 takes the upper half in x, bit 1 in y, bit 2 in z; a
// quadtree keeps the parent's z. Any other K asserts and yields an all-zero box.
OctreeBox ChildBox(int k, const OctreeBox& box, int i);
} // namespace OctreeTree
