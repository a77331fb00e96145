#include "foundation/meshmanager/SurfaceMesh.h"

#include "foundation/voxels/marchingcubes/TriangleMesh.h"
#include "tqframework/logging/Logging.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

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

// The base releases the GPU buffers and the collider.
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

int SurfaceMesh::CpuIndexSize() const
{
    const size_t count = static_cast<size_t>(std::max(m_indexCount, 0));
    if (!m_indices16.empty() && m_indices16.size() >= count)
        return 2;
    if (!m_indices32.empty() && m_indices32.size() >= count)
        return 4;
    return 0;
}

bool SurfaceMesh::HoldsGeometry() const
{
    if (m_vertexCount < 0 || m_indexCount < 0)
        return false;
    const size_t floats = static_cast<size_t>(m_vertexCount) * static_cast<size_t>(m_floatsPerVertex);
    return m_vertices.size() >= floats && (m_indexCount == 0 || CpuIndexSize() != 0);
}

bool SurfaceMesh::FillFromSurface(const MarchingCubes::TriangleMesh& surface, const bool* stopFlag)
{
    static_assert(sizeof(MarchingCubes::MeshVertex) == 4 * sizeof(float), "a generated vertex is four words");
    constexpr uint64_t kMaxCount = std::numeric_limits<int32_t>::max();
    bool fits = surface.vertexCount <= kMaxCount && surface.triangleCount <= kMaxCount / 3 &&
                surface.vertices.size() >= surface.vertexCount &&
                surface.indices.size() / 3 >= surface.triangleCount;
    const size_t indexCount = fits ? static_cast<size_t>(surface.triangleCount) * 3u : 0u;
    // Checked before narrowing, which would turn a bad index into a plausible one.
    for (size_t i = 0; fits && i < indexCount; ++i)
        fits = surface.indices[i] < surface.vertexCount;
    if (!fits)
    {
        LogMessage(LogError, "Mesh %s not filled: the generated surface's triangles do not match its vertices",
                   m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }

    m_indexCount = static_cast<int32_t>(indexCount);
    m_vertexCount = static_cast<int32_t>(surface.vertexCount);
    FreeCpuData();
    if (m_vertexCount > kMaxShortIndexVertices)
        m_indices32.assign(surface.indices.begin(), surface.indices.begin() + static_cast<ptrdiff_t>(indexCount));
    else
        m_indices16.assign(surface.indices.begin(), surface.indices.begin() + static_cast<ptrdiff_t>(indexCount));
    m_floatsPerVertex = 4;
    m_hasColors = false;
    m_hasTexCoords = false;
    // Position and packed normal word by word, as the vertex layout has them.
    m_vertices.resize(static_cast<size_t>(m_vertexCount) * 4u);
    if (m_vertexCount > 0)
        std::memcpy(m_vertices.data(), surface.vertices.data(), m_vertices.size() * sizeof(float));
    // A surface without vertices keeps its "empty" bounds, which are inverted.
    if (m_vertexCount > 0)
        SetBoundingBox(surface.boundsMin, surface.boundsMax);
    else
        SetBoundingBox(glm::vec3(0.0f), glm::vec3(0.0f));
    BuildCollider(stopFlag && *stopFlag);
    return true;
}

void SurfaceMesh::BuildCollider(bool cancelled)
{
    if (cancelled)
        return;
    // A read-back of positions only keeps four floats per vertex.
    const size_t count = static_cast<size_t>(std::max(m_vertexCount, 0));
    size_t stride = static_cast<size_t>(m_floatsPerVertex);
    if (m_vertices.size() < count * stride)
        stride = 4;
    const int indexSize = CpuIndexSize();
    if (m_vertices.size() < count * stride || (m_indexCount > 0 && indexSize == 0))
    {
        LogMessage(LogWarning, "No collider for mesh %s: its geometry is not in memory", m_name.c_str());
        return;
    }

    std::vector<float> positions(count * 3);
    for (size_t v = 0; v < count; ++v)
        for (size_t axis = 0; axis < 3; ++axis)
            positions[3 * v + axis] = m_vertices[v * stride + axis];
    std::vector<uint32_t> indices(static_cast<size_t>(m_indexCount));
    if (indexSize == 2)
        std::copy(m_indices16.begin(), m_indices16.begin() + m_indexCount, indices.begin());
    else if (indexSize == 4)
        std::copy(m_indices32.begin(), m_indices32.begin() + m_indexCount, indices.begin());
    auto collider = new MeshCollider();
    collider->SetGeometry(positions, indices);
    SetCollider(collider);
}

void SurfaceMesh::RebuildCollider()
{
    SetCollider(nullptr);
    BuildCollider(false);
}

float SurfaceMesh::RayCastDistance(const glm::vec3& origin, const glm::vec3& direction)
{
    float distance = std::numeric_limits<float>::max();
    if (!m_collider || !m_collider->RayCastDistance(origin, direction, distance))
        return std::numeric_limits<float>::max();
    return distance;
}

bool SurfaceMesh::IntersectsBox(const glm::vec3& cornerA, const glm::vec3& cornerB)
{
    return m_collider && !m_collider->IsOutsideBox(cornerA, cornerB);
}

void SurfaceMesh::UpdateBounds(const glm::vec3& referencePoint, const glm::mat4& model)
{
    const glm::vec3 toCentre = referencePoint - m_boxCentre;
    m_distanceToCentreSq = glm::dot(toCentre, toCentre);
    const glm::vec3 outside = glm::max(glm::abs(toCentre) - m_boxHalfExtent, glm::vec3(0.0f));
    m_distanceToBoxSq = glm::dot(outside, outside);

    const glm::vec3 centre = glm::vec3(model * glm::vec4(m_boxCentre, 1.0f));
    glm::vec3 extent(0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            extent[i] += std::fabs(model[j][i]) * m_boxHalfExtent[j];
    m_worldBoxMin = centre - extent;
    m_worldBoxMax = centre + extent;
}

void SurfaceMesh::ShareMaterialOf(const std::shared_ptr<SurfaceMesh>& other)
{
    if (!other)
        return;
    m_materialLayerCount = other->m_materialLayerCount;
    m_materialTexture = other->m_materialTexture;
    m_materialIs3D = other->m_materialIs3D;
    m_hasColors = other->m_hasColors;
    m_hasTexCoords = other->m_hasTexCoords;
}
