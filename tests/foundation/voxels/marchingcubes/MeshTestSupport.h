#pragma once

#include "foundation/voxels/marchingcubes/LabelResults.h"
#include "foundation/voxels/marchingcubes/TriangleMesh.h"
#include "foundation/voxels/raster/Raster.h"

#include <glm/geometric.hpp>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace ZvTest
{
// A one-channel raster (R8 or R16) whose voxel (x, y, z) holds value(x, y, z).
inline Raster MakeMask(Raster::DataType type, glm::ivec3 size, const std::function<uint16_t(int, int, int)>& value)
{
    Raster r = Raster::ConstructEmpty(type, size);
    const uint64_t bytes = r.GetBytesPerVoxel();
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                const uint16_t v = value(x, y, z);
                uint8_t* voxel = r.GetScanLinePtr(y, z, true) + static_cast<uint64_t>(x) * bytes;
                if (bytes == 1)
                    *voxel = static_cast<uint8_t>(v);
                else
                    std::memcpy(voxel, &v, sizeof(v));
            }
    return r;
}

// Every triangle edge of the slot, directed, with how often it occurs.
inline std::map<std::pair<uint64_t, uint64_t>, int> DirectedEdges(const std::vector<std::array<uint64_t, 3>>& triangles)
{
    std::map<std::pair<uint64_t, uint64_t>, int> edges;
    for (const auto& t : triangles)
        for (int i = 0; i < 3; ++i)
            ++edges[{t[i], t[(i + 1) % 3]}];
    return edges;
}

// Closed and consistently wound: every directed edge once, and its reverse once.
inline bool ClosedAndWound(const std::vector<std::array<uint64_t, 3>>& triangles)
{
    const auto edges = DirectedEdges(triangles);
    for (const auto& [edge, count] : edges)
    {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1)
            return false;
    }
    return !triangles.empty();
}

// The triangles of a mesh as index triples.
inline std::vector<std::array<uint64_t, 3>> MeshTriangles(const MarchingCubes::TriangleMesh& mesh)
{
    std::vector<std::array<uint64_t, 3>> triangles;
    for (uint64_t t = 0; t < mesh.triangleCount; ++t)
        triangles.push_back({mesh.indices[3 * t], mesh.indices[3 * t + 1], mesh.indices[3 * t + 2]});
    return triangles;
}

inline glm::vec3 Position(const MarchingCubes::TriangleMesh& mesh, uint64_t v)
{
    return {mesh.vertices[v].x, mesh.vertices[v].y, mesh.vertices[v].z};
}

// (p1 - p0) x (p2 - p0) of triangle t.
inline glm::vec3 FaceNormal(const MarchingCubes::TriangleMesh& mesh, uint64_t t)
{
    const glm::vec3 p0 = Position(mesh, mesh.indices[3 * t]);
    return glm::cross(Position(mesh, mesh.indices[3 * t + 1]) - p0, Position(mesh, mesh.indices[3 * t + 2]) - p0);
}

inline glm::vec3 Centroid(const MarchingCubes::TriangleMesh& mesh, uint64_t t)
{
    return (Position(mesh, mesh.indices[3 * t]) + Position(mesh, mesh.indices[3 * t + 1]) +
            Position(mesh, mesh.indices[3 * t + 2])) /
           3.0f;
}
} // namespace ZvTest
