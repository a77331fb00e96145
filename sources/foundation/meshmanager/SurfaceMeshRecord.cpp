#include "foundation/meshmanager/MeshBlock.h"
#include "foundation/meshmanager/MeshRecord.h"
#include "foundation/meshmanager/SurfaceMesh.h"

#include "tqframework/logging/Logging.h"

#include <cstring>
#include <string>

namespace
{
bool Stopped(const bool* stopFlag) { return stopFlag && *stopFlag; }

template <typename Index>
bool CopyIndices(const std::vector<uint8_t>& bytes, int32_t vertexCount, std::vector<Index>& out)
{
    std::vector<Index> indices(bytes.size() / sizeof(Index));
    if (!indices.empty())
        std::memcpy(indices.data(), bytes.data(), indices.size() * sizeof(Index));
    for (const Index index : indices)
        if (static_cast<int64_t>(index) >= vertexCount)
            return false;
    out = std::move(indices);
    return true;
}
} // namespace

SurfaceMesh::SurfaceMesh(MeshRecord record, const std::string& name, const bool* stopFlag) : m_name(name)
{
    std::string fault;
    if (DecodeRecord(record, stopFlag, fault))
        return;
    LogMessage(LogError, "Mesh %s not loaded: its stored record is damaged (%s)", m_name.c_str(), fault.c_str());
    ZVLOG_LOCATION();
    FreeCpuData();
    m_vertexCount = 0;
    m_indexCount = 0;
    m_floatsPerVertex = 4;
    m_hasColors = false;
    m_hasTexCoords = false;
    SetBoundingBox(glm::vec3(0.0f), glm::vec3(0.0f));
    SetCollider(nullptr);
    m_recordRefused = true;
}

bool SurfaceMesh::DecodeRecord(const MeshRecord& record, const bool* stopFlag, std::string& fault)
{
    // Every size is checked before anything is allocated for it.
    const int32_t stride = record.vertexStride;
    if (stride < 4 || stride > 7)
    {
        fault = "vertex stride " + std::to_string(stride);
        return false;
    }
    if (record.indexSize != 2 && record.indexSize != 4)
    {
        fault = "index size " + std::to_string(record.indexSize);
        return false;
    }
    if (record.vertexDataSize < 0 || record.vertexDataSize % (stride * 4) != 0)
    {
        fault = "vertex data size " + std::to_string(record.vertexDataSize);
        return false;
    }
    if (record.indexDataSize < 0 || record.indexDataSize % (record.indexSize * 3) != 0)
    {
        fault = "index data size " + std::to_string(record.indexDataSize);
        return false;
    }

    m_floatsPerVertex = stride;
    m_vertexCount = record.vertexDataSize / (stride * 4);
    m_indexCount = record.indexDataSize / record.indexSize;
    m_hasColors = stride % 2 == 1;
    m_hasTexCoords = stride > 5;
    m_visible = true;
    SetBoundingBox(record.boxMin, record.boxMax);

    if (Stopped(stopFlag))
        return true;
    std::vector<uint8_t> bytes;
    if (!MeshBlock::Decompress(record.vertexData, record.vertexDataSize, bytes))
    {
        fault = "vertex block";
        return false;
    }
    m_vertices.resize(bytes.size() / sizeof(float));
    if (!m_vertices.empty())
        std::memcpy(m_vertices.data(), bytes.data(), m_vertices.size() * sizeof(float));

    if (Stopped(stopFlag))
        return true;
    if (!MeshBlock::Decompress(record.indexData, record.indexDataSize, bytes))
    {
        fault = "index block";
        return false;
    }
    const bool inside = record.indexSize == 2 ? CopyIndices(bytes, m_vertexCount, m_indices16)
                                              : CopyIndices(bytes, m_vertexCount, m_indices32);
    if (!inside)
    {
        fault = "an index beyond the vertices";
        return false;
    }

    if (Stopped(stopFlag))
        return true;
    BuildCollider(Stopped(stopFlag));
    return true;
}
