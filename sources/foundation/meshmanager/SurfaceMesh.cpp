#include "foundation/meshmanager/SurfaceMesh.h"

#include <cstdio>

namespace
{
std::string MakeId(uint64_t prefix, uint64_t suffix)
{
    char id[40];
    std::snprintf(id, sizeof(id), "%016llx-%llx", static_cast<unsigned long long>(prefix),
                  static_cast<unsigned long long>(suffix));
    return id;
}
} // namespace

SurfaceMesh::SurfaceMesh(const std::string& name) : m_name(name), m_id(name), m_pendingUpload(true) {}

SurfaceMesh::SurfaceMesh(uint64_t idSuffix, const std::string& name, uint64_t idPrefix)
    : m_name(name), m_id(MakeId(idPrefix, idSuffix)), m_idSuffix(idSuffix), m_idPrefix(idPrefix)
{
}

SurfaceMesh::~SurfaceMesh() = default;

void SurfaceMesh::SetBoundingBox(const glm::vec3& min, const glm::vec3& max)
{
    m_boxMin = min;
    m_boxMax = max;
    m_boxCentre = (min + max) * 0.5f;
    m_boxHalfExtent = (max - min) * 0.5f;
}

void SurfaceMesh::SetVertices(std::vector<float> vertices, int floatsPerVertex)
{
    m_floatsPerVertex = floatsPerVertex;
    m_vertexCount =
        floatsPerVertex > 0 ? static_cast<int32_t>(vertices.size() / static_cast<size_t>(floatsPerVertex)) : 0;
    m_vertices = std::move(vertices);
}

void SurfaceMesh::AllocateVertices(int count)
{
    m_vertexCount = count;
    m_vertices.assign(static_cast<size_t>(count) * 4u, 0.0f);
}

void SurfaceMesh::SetIndices32(std::vector<uint32_t> indices)
{
    m_indexCount = static_cast<int32_t>(indices.size());
    m_indices32 = std::move(indices);
}

void SurfaceMesh::SetIndices16(std::vector<uint16_t> indices)
{
    m_indexCount = static_cast<int32_t>(indices.size());
    m_indices16 = std::move(indices);
}

void SurfaceMesh::AllocateIndices32(int count)
{
    m_indexCount = count;
    m_indices32.assign(static_cast<size_t>(count), 0u);
}

void SurfaceMesh::AllocateIndices16(int count)
{
    m_indexCount = count;
    m_indices16.assign(static_cast<size_t>(count), 0u);
}

bool SurfaceMesh::SetIndices(std::vector<uint32_t> indices)
{
    // Checked before narrowing, which would turn a bad index into a plausible one.
    for (const uint32_t index : indices)
        if (index >= static_cast<uint32_t>(m_vertexCount))
            return false;
    if (m_vertexCount > kMaxShortIndexVertices)
    {
        SetIndices32(std::move(indices));
        return true;
    }
    SetIndices16(std::vector<uint16_t>(indices.begin(), indices.end()));
    return true;
}

void SurfaceMesh::FreeCpuData()
{
    m_vertices = {};
    m_indices32 = {};
    m_indices16 = {};
}
