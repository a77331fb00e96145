#include "foundation/meshmanager/MeshBlock.h"
#include "foundation/meshmanager/MeshKeys.h"
#include "foundation/meshmanager/MeshRecord.h"
#include "foundation/meshmanager/SurfaceMesh.h"

#include "foundation/voxels/raster/Raster.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/logging/Logging.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace
{
using Box = std::pair<glm::vec3, glm::vec3>;

// Writes one record of the mesh under "experiment::family<name>".
template <typename T>
bool Put(ProjectIO::DBAccessor& db, const char* family, const std::string& mesh, const T& value)
{
    std::string key;
    return db.MakeKey(MeshKeys::Of(family, mesh), key) && db.Write(key, value);
}

// One signed normal component times 127, rounded down.
int8_t PackComponent(float component, float length)
{
    return static_cast<int8_t>(std::floor(127.0f * component / length));
}

float PackWord(const uint8_t bytes[4])
{
    float word = 0.0f;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

template <typename Index>
bool IndicesInside(const std::vector<Index>& indices, int32_t count, int32_t vertexCount)
{
    if (indices.size() < static_cast<size_t>(count))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (indices[static_cast<size_t>(i)] >= static_cast<uint32_t>(vertexCount))
            return false;
    return true;
}

// Adds each triangle's unnormalised normal (twice its area) to its three corners.
template <typename Index>
void AccumulateNormals(const std::vector<Index>& indices, int32_t indexCount, const std::vector<float>& positions,
                       std::vector<glm::vec3>& normals)
{
    const auto position = [&positions](size_t i) {
        return glm::vec3(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
    };
    for (int32_t t = 0; t + 2 < indexCount; t += 3)
    {
        const size_t i0 = indices[static_cast<size_t>(t)];
        const size_t i1 = indices[static_cast<size_t>(t) + 1];
        const size_t i2 = indices[static_cast<size_t>(t) + 2];
        const glm::vec3 p0 = position(i0);
        const glm::vec3 n = glm::cross(p0 - position(i1), p0 - position(i2));
        normals[i0] += n;
        normals[i1] += n;
        normals[i2] += n;
    }
}
} // namespace

bool SurfaceMesh::BuildAndStore(ProjectIO::DBAccessor& db, std::vector<float>& positions, std::vector<uint8_t>& colors,
                                std::vector<float>& texCoords, std::vector<uint8_t>& materials)
{
    const size_t n = static_cast<size_t>(m_vertexCount);
    const bool wide = m_vertexCount > kMaxShortIndexVertices;
    const bool fits = m_vertexCount >= 0 && m_indexCount >= 0 && positions.size() >= 3 * n &&
                      (!m_hasColors || colors.size() >= 3 * n) && (!m_hasTexCoords || texCoords.size() >= 2 * n) &&
                      (materials.empty() || materials.size() >= n) &&
                      (wide ? IndicesInside(m_indices32, m_indexCount, m_vertexCount)
                            : IndicesInside(m_indices16, m_indexCount, m_vertexCount));
    if (!fits)
    {
        LogMessage(LogError, "Mesh %s not stored: its triangles or vertex arrays do not match its vertices",
                   m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }

    std::vector<glm::vec3> normals(n, glm::vec3(0.0f));
    if (wide)
        AccumulateNormals(m_indices32, m_indexCount, positions, normals);
    else
        AccumulateNormals(m_indices16, m_indexCount, positions, normals);

    m_floatsPerVertex = 4 + (m_hasColors ? 1 : 0) + (m_hasTexCoords ? 2 : 0);
    m_vertices.assign(n * static_cast<size_t>(m_floatsPerVertex), 0.0f);
    glm::vec3 boxMin(1.0e12f);
    glm::vec3 boxMax(-1.0e24f);
    for (size_t i = 0; i < n; ++i)
    {
        float* vertex = m_vertices.data() + i * static_cast<size_t>(m_floatsPerVertex);
        const glm::vec3 p(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
        boxMin = glm::min(boxMin, p);
        boxMax = glm::max(boxMax, p);
        vertex[0] = p.x;
        vertex[1] = p.y;
        vertex[2] = p.z;

        const uint8_t material = materials.empty() ? 0 : materials[i];
        uint8_t normal[4] = {0, 0, 0, material};
        const float length = glm::length(normals[i]);
        if (length > 0.0f)
            for (int axis = 0; axis < 3; ++axis)
                normal[axis] = static_cast<uint8_t>(PackComponent(normals[i][axis], length));
        vertex[3] = PackWord(normal);

        int next = 4;
        if (m_hasColors)
        {
            const uint8_t colour[4] = {colors[3 * i], colors[3 * i + 1], colors[3 * i + 2], material};
            vertex[next++] = PackWord(colour);
        }
        if (m_hasTexCoords)
        {
            vertex[next] = texCoords[2 * i];
            vertex[next + 1] = texCoords[2 * i + 1];
        }
    }
    return StoreGeometry(db, boxMin, boxMax);
}

bool SurfaceMesh::StoreGeometry(ProjectIO::DBAccessor& db, const glm::vec3& boxMin, const glm::vec3& boxMax)
{
    const bool wide = m_vertexCount > kMaxShortIndexVertices;
    const size_t vertexBytes = static_cast<size_t>(m_vertexCount) * static_cast<size_t>(m_floatsPerVertex) * 4u;
    const size_t indexBytes = static_cast<size_t>(m_indexCount) * (wide ? 4u : 2u);

    // A mesh read from its record keeps the stored index width, which the rule may
    // not give: the other array is converted.
    const size_t indexCount = static_cast<size_t>(m_indexCount);
    std::vector<uint32_t> widened;
    std::vector<uint16_t> narrowed;
    const void* indices = wide ? static_cast<const void*>(m_indices32.data()) : m_indices16.data();
    if (wide && m_indices32.size() < indexCount)
    {
        widened.assign(m_indices16.begin(), m_indices16.begin() + m_indexCount);
        indices = widened.data();
    }
    else if (!wide && m_indices16.size() < indexCount)
    {
        narrowed.assign(m_indices32.begin(), m_indices32.begin() + m_indexCount);
        indices = narrowed.data();
    }

    MeshRecord record;
    record.vertexData = MeshBlock::Compress(m_vertices.data(), vertexBytes);
    record.vertexDataSize = static_cast<int32_t>(vertexBytes);
    record.vertexStride = m_floatsPerVertex;
    record.indexData = MeshBlock::Compress(indices, indexBytes);
    record.indexDataSize = static_cast<int32_t>(indexBytes);
    record.indexSize = wide ? 4 : 2;
    record.boxMin = boxMin;
    record.boxMax = boxMax;
    if ((vertexBytes && record.vertexData.empty()) || (indexBytes && record.indexData.empty()))
    {
        LogMessage(LogError, "Mesh %s not stored: its geometry is too large", m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }

    db.Delete(MeshKeys::Of(MeshKeys::kMeshes, m_name));
    bool stored = Put(db, MeshKeys::kMeshes, m_name, record);
    db.Delete(MeshKeys::Of(MeshKeys::kMeshBoundingBoxes, m_name));
    stored = Put(db, MeshKeys::kMeshBoundingBoxes, m_name, Box(boxMin, boxMax)) && stored;
    return Put(db, MeshKeys::kMeshMeta, m_name, glm::ivec2(m_vertexCount, m_indexCount / 3)) && stored;
}

bool SurfaceMesh::SaveToProject(ProjectIO::DBAccessor& db, const glm::vec3& color, const glm::mat4& transform)
{
    return SaveGeometry(db, {m_boxMin, m_boxMax}, color, transform);
}

bool SurfaceMesh::SaveGeometry(ProjectIO::DBAccessor& db, const std::pair<glm::vec3, glm::vec3>& box,
                               const glm::vec3& color, const glm::mat4& transform)
{
    if (!HoldsGeometry())
    {
        LogMessage(LogError, "Mesh %s not stored: its vertices or indices are not in memory", m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    Box written = box;
    const bool baking = transform != glm::mat4(1.0f);
    if (baking)
    {
        // Baked into the vertices in memory; the mesh's own transform stays.
        constexpr float kLargest = std::numeric_limits<float>::max();
        written = Box(glm::vec3(kLargest), glm::vec3(-kLargest));
        const glm::mat3 linear(transform);
        const size_t stride = static_cast<size_t>(m_floatsPerVertex);
        for (size_t v = 0; v < static_cast<size_t>(m_vertexCount); ++v)
        {
            float* vertex = m_vertices.data() + v * stride;
            const glm::vec3 p = glm::vec3(transform * glm::vec4(vertex[0], vertex[1], vertex[2], 1.0f));
            vertex[0] = p.x;
            vertex[1] = p.y;
            vertex[2] = p.z;
            written.first = glm::min(written.first, p);
            written.second = glm::max(written.second, p);
            vertex[3] = TurnPackedNormal(vertex[3], linear);
        }
    }
    const bool geometry = StoreGeometry(db, written.first, written.second);
    const bool stored = Put(db, MeshKeys::kMeshColors, m_name, color) && geometry;
    // Culling and the draw order read the box in memory: it follows the baked vertices.
    if (stored && baking)
        SetBoundingBox(written.first, written.second);
    return stored;
}

float SurfaceMesh::TurnPackedNormal(float word, const glm::mat3& linear)
{
    int8_t normal[4];
    std::memcpy(normal, &word, sizeof(normal));
    const glm::vec3 turned = linear * glm::vec3(normal[0], normal[1], normal[2]);
    const float length = glm::length(turned);
    // A vertex of degenerate triangles only has no direction to turn.
    for (int axis = 0; axis < 3; ++axis)
        normal[axis] = length > 0.0f ? static_cast<int8_t>(std::trunc(127.0f * turned[axis] / length)) : 0;
    std::memcpy(&word, normal, sizeof(normal));
    return word;
}

bool SurfaceMesh::SaveMaterials(const Raster& combined, ProjectIO::DBAccessor& db)
{
    MeshMaterialRecord record;
    record.textureData = MeshTexture::Encode(combined.GetData(), static_cast<size_t>(combined.GetDataSize()));
    if (record.textureData.empty())
    {
        LogMessage(LogError, "Material image of %s not stored: it is too large", m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    int32_t storedSize = 0;
    std::memcpy(&storedSize, record.textureData.data(), sizeof(storedSize));
    LogMessage(LogInfo, storedSize == -1 ? "Compression not required" : "Material texture compressed");

    const glm::ivec3 size = combined.GetSize();
    record.pixelType = static_cast<int32_t>(combined.GetDataType());
    record.width = size.x;
    record.height = size.y;
    record.layers = size.z;
    db.Delete(MeshKeys::Of(MeshKeys::kMeshMaterials, m_name));
    const bool stored = Put(db, MeshKeys::kMeshMaterials, m_name, record);
    LogMessage(LogInfo, "All materials saved in project data.");
    return stored;
}
