#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace MarchingCubes
{
// One vertex of a generated mesh: its position and, once normals are computed, the
// packed normal (signed bytes nx, ny, nz, 0); the normal word is 0 until then.
struct MeshVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t normal = 0;
};
static_assert(sizeof(MeshVertex) == 16, "vertex records are 16 bytes");

// The mesh record of the mask-to-mesh pipeline, held through a shared pointer. The
// component fields are filled only when connected components were labelled.
struct TriangleMesh
{
    uint64_t vertexCount = 0;
    std::vector<MeshVertex> vertices;
    uint64_t triangleCount = 0;
    // Three vertex numbers per triangle.
    std::vector<uint64_t> indices;
    // Kept components only.
    uint64_t componentCount = 0;
    std::vector<uint64_t> componentRoots;
    // The component root of every triangle, kept or not.
    std::vector<uint64_t> triangleComponents;
    // Empty bounds: any position lowers the minimum and raises the maximum.
    glm::vec3 boundsMin{1e12f};
    glm::vec3 boundsMax{-1e24f};
    // Parallel to componentRoots.
    std::vector<uint64_t> componentVertexCounts;
    std::vector<uint64_t> componentTriangleCounts;
};
} // namespace MarchingCubes
