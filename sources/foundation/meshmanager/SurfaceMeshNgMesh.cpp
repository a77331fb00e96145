#include "foundation/meshmanager/SurfaceMesh.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <cstring>

namespace
{
// Coordinates of the binary mesh format are stored eight times larger.
constexpr float kNgCoordinateScale = 0.125f;
} // namespace

// The binary mesh file: an int32 vertex count n, n vertices of three floats, then
// uint32 triangle indices to the end of the file. It has no normals, colours or
// texture coordinates.
bool SurfaceMesh::LoadNgMesh(const std::string& path, ProjectIO::DBAccessor& db)
{
    m_vertexCount = 0;
    m_indexCount = 0;
    m_hasColors = false;
    m_hasTexCoords = false;

    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!file.Valid())
    {
        LogMessage(LogWarning, "Error reading ngmesh file: %s", m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    const size_t fileSize = file.GetSize();
    int32_t count = 0;
    if (!file.ReadInt(count) || count < 0 || static_cast<uint64_t>(count) * 12u > fileSize - 4u)
    {
        LogMessage(LogWarning, "Error reading ngmesh file: %s ; the vertex count does not fit the file",
                   m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    const size_t vertexBytes = static_cast<size_t>(count) * 12u;
    std::vector<float> positions(static_cast<size_t>(count) * 3u);
    // Whole triangles only: a trailing partial one is not a face.
    const size_t indexCount = (fileSize - 4u - vertexBytes) / 4u / 3u * 3u;
    std::vector<uint32_t> indices(indexCount);
    if (!file.Read(reinterpret_cast<char*>(positions.data()), vertexBytes) ||
        !file.Read(reinterpret_cast<char*>(indices.data()), indexCount * 4u))
    {
        LogMessage(LogWarning, "Error reading ngmesh file: %s", m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    for (float& coordinate : positions)
        coordinate *= kNgCoordinateScale;

    m_vertexCount = count;
    if (indexCount > static_cast<size_t>(INT32_MAX) || !SetIndices(std::move(indices)))
    {
        LogMessage(LogWarning, "Error reading ngmesh file: %s ; a triangle names a vertex that is not there",
                   m_name.c_str());
        ZVLOG_LOCATION();
        m_vertexCount = 0;
        return false;
    }
    std::vector<uint8_t> noColors, noMaterials;
    std::vector<float> noTexCoords;
    const bool stored = BuildAndStore(db, positions, noColors, noTexCoords, noMaterials);
    FreeCpuData();
    return stored;
}
