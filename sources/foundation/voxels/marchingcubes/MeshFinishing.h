#pragma once

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <vector>

// The last steps of a label mesh before it leaves the pipeline: smoothing away the
// voxel staircase, packed vertex normals, and the move from lattice units into the
// project's space.
namespace MarchingCubes
{
struct TriangleMesh;

// For each vertex the distinct vertices that share a triangle with it, ascending.
std::vector<std::vector<uint64_t>> BuildVertexNeighbours(const TriangleMesh& mesh);

// Uniform Laplacian smoothing, count passes: every vertex moves at once to the mean
// of itself and its neighbours. Triangles do not change.
void SmoothMesh(TriangleMesh& mesh, uint32_t count);

// Area-weighted vertex normals packed as signed bytes nx, ny, nz, 0 (each the floor
// of the unit component times 127) into every vertex's normal word.
void ComputeVertexNormals(TriangleMesh& mesh);

// The normal word of a unit normal, as ComputeVertexNormals packs it.
uint32_t PackNormal(const glm::vec3& unitNormal);
} // namespace MarchingCubes

// Moves every vertex by the column-major matrix (no perspective division), keeping
// the normal word; with updateBounds the bounds grow to hold the new positions.
void TransformMeshVertices(MarchingCubes::TriangleMesh& mesh, const glm::mat4& matrix, uint8_t updateBounds);
