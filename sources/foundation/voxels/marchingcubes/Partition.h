#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <utility>

// How the mesh manager cuts a region into octree leaves before any cube is
// marched: child boxes, box overlap, the region clipped to a leaf, neighbour nodes
// of the linear octree and the seam slabs that give each leaf raster the voxel
// layer it shares with its neighbours. All pure functions.
namespace MarchingCubes
{
// Minimum corner, maximum corner; unit coordinates of the volume unless stated.
using Box = std::pair<glm::vec3, glm::vec3>;

// The region box in a leaf's own unit coordinates, with the sides along which the
// surface is closed: closeMin[a] when the region's minimum on axis a lies within
// the leaf, closeMax[a] likewise for its maximum.
struct ClippedRegion
{
    Box box{glm::vec3(0.0f), glm::vec3(0.0f)};
    std::array<uint8_t, 3> closeMin{};
    std::array<uint8_t, 3> closeMax{};
};

// The voxels of the enlarged raster that a neighbour's first layer fills.
struct SeamSlab
{
    glm::ivec3 extent{0};
    glm::ivec3 origin{0};
};

// The seven positive neighbour directions: +x, +y, +z, +x+y, +x+z, +y+z, +x+y+z.
constexpr int s_directionCount = 7;
// The octant bits of a direction (bit 0 x, bit 1 y, bit 2 z); 0 for an unknown one.
uint32_t DirectionMask(int direction);

// True when the boxes share volume; boxes that only touch do not overlap.
bool BoxesOverlap(const Box& a, const Box& b);

// The region box clipped to a leaf of edge length leafSize and scaled to the
// leaf's 0..1. The closing flags follow the "watertight" setting; the overload
// takes it as an argument.
ClippedRegion ClipRoiToLeaf(const Box& region, const Box& leaf, float leafSize);
ClippedRegion ClipRoiToLeaf(const Box& region, const Box& leaf, float leafSize, bool watertight);

// The node of the same level that touches node in direction (0 to 6), numbered
// root 0 and children 8n+1 .. 8n+8; -1 for the root, a node on the volume's upper
// face in one of the direction's axes, or a direction outside 0 to 6.
int32_t NeighbourNode(int32_t node, int direction);

// Where the neighbour in direction goes in a raster of blockSize enlarged by one
// voxel on every axis; (blockSize, blockSize) for a direction outside 0 to 6.
SeamSlab SeamBox(const glm::ivec3& blockSize, int direction);
} // namespace MarchingCubes

// Octant k (0 to 7) of a box: bit 0 of k picks the upper half along x, bit 1
// along y, bit 2 along z.
MarchingCubes::Box OctantBox(const MarchingCubes::Box& box, int k);
