#include "foundation/voxels/marchingcubes/MeshFinishing.h"

#include "foundation/voxels/marchingcubes/TriangleMesh.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace MarchingCubes
{
namespace
{
// The counts the finishing steps trust: never more than the arrays hold.
uint64_t UsableVertexCount(const TriangleMesh& mesh)
{
    return std::min<uint64_t>(mesh.vertexCount, mesh.vertices.size());
}

uint64_t UsableTriangleCount(const TriangleMesh& mesh)
{
    return std::min<uint64_t>(mesh.triangleCount, mesh.indices.size() / 3);
}

glm::vec3 Position(const MeshVertex& v)
{
    return {v.x, v.y, v.z};
}

void InsertSorted(std::vector<uint64_t>& set, uint64_t value)
{
    const auto at = std::lower_bound(set.begin(), set.end(), value);
    if (at == set.end() || *at != value)
        set.insert(at, value);
}
} // namespace

std::vector<std::vector<uint64_t>> BuildVertexNeighbours(const TriangleMesh& mesh)
{
    const uint64_t vertexCount = UsableVertexCount(mesh);
    std::vector<std::vector<uint64_t>> neighbours(vertexCount);
    const uint64_t triangleCount = UsableTriangleCount(mesh);
    for (uint64_t t = 0; t < triangleCount; ++t)
    {
        const uint64_t* corner = &mesh.indices[3 * t];
        // A corner that names no vertex cannot be joined to anything.
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount)
            continue;
        for (int i = 0; i < 3; ++i)
        {
            InsertSorted(neighbours[corner[i]], corner[(i + 1) % 3]);
            InsertSorted(neighbours[corner[i]], corner[(i + 2) % 3]);
        }
    }
    return neighbours;
}

void SmoothMesh(TriangleMesh& mesh, uint32_t count)
{
    if (count == 0)
        return;
    const std::vector<std::vector<uint64_t>> neighbours = BuildVertexNeighbours(mesh);
    const uint64_t vertexCount = neighbours.size();
    std::vector<MeshVertex> source(mesh.vertices.begin(), mesh.vertices.begin() + vertexCount);
    std::vector<MeshVertex> target(source.size());
    for (uint32_t pass = 0; pass < count; ++pass)
    {
        for (uint64_t i = 0; i < vertexCount; ++i)
        {
            // All four floats of the record; the fourth is still 0 here.
            float sum[4];
            std::memcpy(sum, &source[i], sizeof(sum));
            for (uint64_t j : neighbours[i])
            {
                float other[4];
                std::memcpy(other, &source[j], sizeof(other));
                for (int c = 0; c < 4; ++c)
                    sum[c] += other[c];
            }
            const float weight = static_cast<float>(neighbours[i].size() + 1);
            for (float& c : sum)
                c /= weight;
            std::memcpy(&target[i], sum, sizeof(sum));
        }
        std::swap(source, target);
    }
    std::copy(source.begin(), source.end(), mesh.vertices.begin());
}

uint32_t PackNormal(const glm::vec3& unitNormal)
{
    int8_t bytes[4] = {0, 0, 0, 0};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float scaled = std::floor(std::clamp(unitNormal[axis], -1.0f, 1.0f) * 127.0f);
        bytes[axis] = static_cast<int8_t>(scaled);
    }
    uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

void ComputeVertexNormals(TriangleMesh& mesh)
{
    const uint64_t vertexCount = UsableVertexCount(mesh);
    std::vector<glm::vec3> sums(vertexCount, glm::vec3(0.0f));
    const uint64_t triangleCount = UsableTriangleCount(mesh);
    for (uint64_t t = 0; t < triangleCount; ++t)
    {
        const uint64_t* corner = &mesh.indices[3 * t];
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount)
            continue;
        const glm::vec3 p0 = Position(mesh.vertices[corner[0]]);
        // Unnormalised, so larger triangles weigh more.
        const glm::vec3 face =
            glm::cross(Position(mesh.vertices[corner[1]]) - p0, Position(mesh.vertices[corner[2]]) - p0);
        for (int i = 0; i < 3; ++i)
            sums[corner[i]] += face;
    }
    for (uint64_t i = 0; i < vertexCount; ++i)
    {
        const float length = glm::length(sums[i]);
        mesh.vertices[i].normal = length > 0.0f && std::isfinite(length) ? PackNormal(sums[i] / length) : 0u;
    }
}
} // namespace MarchingCubes

void TransformMeshVertices(MarchingCubes::TriangleMesh& mesh, const glm::mat4& matrix, uint8_t updateBounds)
{
    const uint64_t vertexCount = std::min<uint64_t>(mesh.vertexCount, mesh.vertices.size());
    for (uint64_t i = 0; i < vertexCount; ++i)
    {
        MarchingCubes::MeshVertex& v = mesh.vertices[i];
        const glm::vec3 moved(matrix * glm::vec4(v.x, v.y, v.z, 1.0f));
        v.x = moved.x;
        v.y = moved.y;
        v.z = moved.z;
        if (updateBounds)
        {
            mesh.boundsMin = glm::min(mesh.boundsMin, moved);
            mesh.boundsMax = glm::max(mesh.boundsMax, moved);
        }
    }
}
