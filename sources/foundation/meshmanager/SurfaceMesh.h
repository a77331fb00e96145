#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Raster;

namespace ProjectIO
{
class DBAccessor;
}

// One triangle surface of a project, kept on the CPU: an interleaved vertex array
// and a 16- or 32-bit index array. Every vertex holds its position (three floats)
// and a packed normal (four signed bytes: x, y, z times 127, then the material
// number); a colour word (red, green, blue, material number) and the texture
// coordinates u, v follow when the mesh has them, so 4, 5, 6 or 7 floats per vertex.
// The file loaders fill a mesh and store its records in the project; the project
// loads it from there.
class SurfaceMesh
{
public:
    // Empty mesh built in memory (generation, mesh tools); its id is its name.
    explicit SurfaceMesh(const std::string& name);
    // Empty mesh for a file import; the id is the prefix as 16 hex digits, "-" and
    // the suffix in hex.
    SurfaceMesh(uint64_t idSuffix, const std::string& name, uint64_t idPrefix);
    ~SurfaceMesh();

    SurfaceMesh(const SurfaceMesh&) = delete;
    SurfaceMesh& operator=(const SurfaceMesh&) = delete;

    // File loaders: read the file at the path as given and store the mesh's records
    // (and material image) in the database's current experiment. False, with a log
    // line, when the file cannot be read or is malformed; an OBJ file read only in
    // part still stores the shapes read before the fault.
    bool LoadOBJ(const std::string& path, ProjectIO::DBAccessor& db);
    bool LoadNgMesh(const std::string& path, ProjectIO::DBAccessor& db);
    // Decodes the material images (PNG or JPEG; an empty entry is a material without
    // an image) and stores them as the slices of one material raster.
    bool LoadTextureImages(std::vector<std::string> imagePaths, ProjectIO::DBAccessor& db);

    // Builds the interleaved vertices from loose arrays (3 floats, 3 colour bytes,
    // 2 texture floats and one material byte per vertex; colours and texture
    // coordinates read only when the mesh has them, materials may be empty) with
    // smooth normals, and writes "meshes::", "meshBoundingBoxes::" and "meshMeta::".
    // The vertex and index counts, the index array and the two layout flags are set
    // before. False, and nothing written, when the arrays do not fit the counts or an
    // index lies outside the vertices.
    bool BuildAndStore(ProjectIO::DBAccessor& db, std::vector<float>& positions, std::vector<uint8_t>& colors,
                       std::vector<float>& texCoords, std::vector<uint8_t>& materials);
    // Writes "meshMaterials::" from a raster whose slices are the material images.
    bool SaveMaterials(const Raster& combined, ProjectIO::DBAccessor& db);

    const std::string& GetName() const { return m_name; }
    const std::string& GetId() const { return m_id; }
    std::pair<glm::vec3, glm::vec3> GetBoundingBox() const { return {m_boxMin, m_boxMax}; }
    void SetBoundingBox(const glm::vec3& min, const glm::vec3& max);
    glm::mat4 GetTransform() const { return m_transform; }
    void SetTransform(const glm::mat4& transform) { m_transform = transform; }
    int GetVertexCount() const { return m_vertexCount; }
    int GetIndexCount() const { return m_indexCount; }
    int GetFloatsPerVertex() const { return m_floatsPerVertex; }
    bool HasColors() const { return m_hasColors; }
    bool HasTexCoords() const { return m_hasTexCoords; }
    bool IsPendingUpload() const { return m_pendingUpload; }
    const std::vector<float>& GetVertices() const { return m_vertices; }
    const std::vector<uint32_t>& GetIndices32() const { return m_indices32; }
    const std::vector<uint16_t>& GetIndices16() const { return m_indices16; }

    // The setters replace the array of the same kind.
    void SetVertices(std::vector<float> vertices, int floatsPerVertex);
    void AllocateVertices(int count);
    void SetIndices32(std::vector<uint32_t> indices);
    void SetIndices16(std::vector<uint16_t> indices);
    void AllocateIndices32(int count);
    void AllocateIndices16(int count);
    // Frees the vertex and index arrays; the counts stay.
    void FreeCpuData();

    // Meshes above this many vertices use 32-bit indices.
    static constexpr int kMaxShortIndexVertices = 65535;

private:
    // Stores the record, box and sizes of the vertex array in memory.
    bool StoreGeometry(ProjectIO::DBAccessor& db, const glm::vec3& boxMin, const glm::vec3& boxMax);
    // Sets the index array of the width the vertex count implies; false, and nothing
    // set, when an index lies outside the vertices.
    bool SetIndices(std::vector<uint32_t> indices);

    std::string m_name;
    std::string m_id;
    uint64_t m_idSuffix = 0;
    uint64_t m_idPrefix = 0;
    std::vector<float> m_vertices;
    std::vector<uint32_t> m_indices32;
    std::vector<uint16_t> m_indices16;
    int32_t m_vertexCount = 0;
    int32_t m_indexCount = 0;
    int32_t m_floatsPerVertex = 4;
    glm::vec3 m_boxMin{0.0f};
    glm::vec3 m_boxMax{0.0f};
    glm::vec3 m_boxCentre{0.0f};
    glm::vec3 m_boxHalfExtent{0.0f};
    glm::mat4 m_transform{1.0f};
    bool m_pendingUpload = false;
    bool m_hasColors = false;
    bool m_hasTexCoords = false;
};
