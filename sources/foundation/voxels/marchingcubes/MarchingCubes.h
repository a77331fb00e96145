#pragma once

#include "foundation/voxels/marchingcubes/LabelResults.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class Raster;

// Marching cubes over binary mask rasters. Voxel samples sit at voxel centres and
// every vertex is the midpoint of a lattice edge, so vertices are identified by
// their edge (VertexKey) across all rasters of one octree level. Corner 1 of a
// cube lies one step along y and corner 3 one step along x; with the classic case
// tables this winds every triangle so that its normal points out of the mask.
namespace MarchingCubes
{
// The cubes lower <= (x, y, z) < upper of a raster; each cube reads the voxels up
// to one beyond it, so upper may be at most the raster's size less one.
struct CubeRange
{
    glm::ivec3 lower{0};
    glm::ivec3 upper{0};
};

// Position of the vertex on an edge (0 to 11) of the cube at a lattice position.
glm::vec3 EdgeVertex(const glm::ivec3& cube, int edge);
// Key of that vertex in a lattice Nx wide and Ny high; all bits set for an edge
// outside 0 to 11.
VertexKey EdgeKey(const glm::ivec3& cube, int edge, int32_t nx, int32_t ny);

// Adds one cube's vertices and triangles. A cube creates only the vertices of the
// edges it owns (those leaving its lower corner, and those on the far faces of
// the range that ends at rangeEnd), so every lattice edge is created once.
void PolygoniseCube(VertexMap& vertices, TriangleList& triangles, int cubeIndex, const glm::ivec3& cube,
                    const glm::ivec3& latticeSize, const glm::ivec3& rangeEnd);

// One surface around every voxel whose byte at byteOffset is non-zero, deposited
// as label 1 when it has a triangle.
void PolygoniseRaster(const Raster& raster, const CubeRange& range, const glm::ivec3& latticeOffset,
                      const glm::ivec3& latticeSize, LabelResults& results, int32_t byteOffset);
// One surface per listed label, read from 16-bit voxels: the voxels equal to the
// label, or with bitLabels set those with bit label-1 set (labels 1 to 16).
void PolygoniseRasterLabels(const Raster& raster, const CubeRange& range, const std::vector<uint16_t>& labels,
                            const glm::ivec3& latticeOffset, const glm::ivec3& latticeSize, LabelResults& results,
                            uint8_t bitLabels);

// Moves one raster's result into the store under its mutex.
void DepositRasterResult(LabelResults& results, VertexMap&& vertices, TriangleList&& triangles, int32_t label);
} // namespace MarchingCubes
