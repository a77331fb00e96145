#pragma once

#include "foundation/meshmanager/MeshTagRecord.h"
#include "tqframework/Texture.h"
#include "tqframework/tqscene/Mesh.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Raster;
struct MeshRecord;
struct MeshMaterialRecord;

namespace ProjectIO
{
class DBAccessor;
}

namespace MarchingCubes
{
struct TriangleMesh;
}

// One triangle surface of a project: an interleaved vertex array and a 16- or
// 32-bit index array on the CPU, their GPU mirror, a 3-D material texture and a
// collider for ray and box queries. Every vertex holds its position (three floats)
// and a packed normal (four signed bytes: x, y, z times 127, then the material
// number, negative while a brush hides the vertex); a colour word (red, green, blue,
// material number) and the texture coordinates u, v follow when the mesh has them,
// so 4, 5, 6 or 7 floats per vertex. The file loaders fill a mesh and store its
// records in the project; the project loads it from there with the record
// constructor.
//
// Of the TQ::Mesh storage it uses only the GPU buffers and the collider; the
// vertex and index arrays are its own.
class SurfaceMesh : public TQ::Mesh
{
public:
    // A stored mesh, decoded on a worker. The stop flag is polled between the steps
    // and leaves the mesh part filled. A damaged record is refused with a log line:
    // the mesh stays empty and IsRecordRefused tells the caller to leave it unloaded.
    SurfaceMesh(MeshRecord record, const std::string& name, const bool* stopFlag);
    // Empty mesh built in memory (generation, mesh tools); its id is its name.
    explicit SurfaceMesh(const std::string& name);
    // Empty mesh for a file import; the id is the prefix as 16 hex digits, "-" and
    // the suffix in hex.
    SurfaceMesh(uint64_t idSuffix, const std::string& name, uint64_t idPrefix);
    ~SurfaceMesh() override;

    SurfaceMesh(const SurfaceMesh&) = delete;
    SurfaceMesh& operator=(const SurfaceMesh&) = delete;

    // TQ::Mesh, slot by slot. Draw uses the given program, which the caller has bound.
    void Draw(TQ::Shader* program) override;
    void OnFrame() override {}
    void SetInstanceMatrices(const glm::mat4*) override {}
    void SetInstanceColors(const glm::vec4*) override {}
    void SetInstanceCount(int32_t) override {}
    // Sends vertices and indices to the GPU (nothing for a mesh without either);
    // with freeCpuCopy the CPU arrays go afterwards.
    void Upload(bool freeCpuCopy) override;
    void UploadInstanceMatrices() override {}
    void UploadInstanceColors() override {}
    MeshCollider* GetCollider() override { return m_collider; }
    int32_t GetKind() const override { return 1; }

    // Render thread. Builds the material texture from the stored material image;
    // without one, or when the image is damaged, the mesh draws without material.
    void CreateMaterialTexture(MeshMaterialRecord record);
    // Shares the other mesh's material texture, slice count and layout flags.
    void ShareMaterialOf(const std::shared_ptr<SurfaceMesh>& other);
    // Render thread. Fills new CPU arrays from the GPU buffers: position and normal
    // only, or every float of each vertex.
    void ReadBackFromGpu(bool positionsOnly);
    // Render thread. Runs the compute program over the vertex buffer: vertices inside
    // the sphere (centre xyz, radius |w|) are hidden for w > 0 and shown again
    // otherwise; reset shows every vertex. Reads the hidden count back.
    void PaintVertices(TQ::Shader* computeProgram, const glm::vec4& stroke, unsigned counterBuffer, bool reset);
    // The work groups along each axis of a paint pass over that many vertices.
    static uint32_t PaintGroupsPerAxis(int32_t vertexCount);

    // Replaces the geometry by a generated surface; false, and nothing changed, when
    // its counts or indices do not fit.
    bool FillFromSurface(const MarchingCubes::TriangleMesh& surface, const bool* stopFlag);
    // Drops the vertices that painting hid and every triangle that uses one; needs
    // the painted CPU arrays (ReadBackFromGpu(false)). False when they are missing.
    bool RemovePaintedVertices();
    void BuildCollider(bool cancelled);
    void RebuildCollider();
    // Distance along the ray to the first hit; the largest float on a miss.
    float RayCastDistance(const glm::vec3& origin, const glm::vec3& direction);
    // Whether a triangle touches the box spanned by the corners, in either order.
    bool IntersectsBox(const glm::vec3& cornerA, const glm::vec3& cornerB);
    // Distances of the reference point to the box centre and to the box (0
    // inside), and the box carried through the model matrix.
    void UpdateBounds(const glm::vec3& referencePoint, const glm::mat4& model);

    // File loaders: read the file at the path as given and store the mesh's records
    // (and material image) in the database's current experiment. False, with a log
    // line, when the file cannot be read or is malformed; an OBJ file read only in
    // part still stores the shapes read before the fault.
    bool LoadOBJ(const std::string& path, ProjectIO::DBAccessor& db);
    bool LoadNgMesh(const std::string& path, ProjectIO::DBAccessor& db);
    // Binary FBX with embedded textures, binary glTF (".glb") and STEP models
    // (triangulated, stored with flat normals).
    bool LoadFBX(const std::string& path, ProjectIO::DBAccessor& db);
    bool LoadGLTF(const std::string& path, ProjectIO::DBAccessor& db);
    bool LoadSTEP(const std::string& path, ProjectIO::DBAccessor& db);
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
    // Writes the geometry in memory with its own box ("meshes::", "meshBoundingBoxes::",
    // "meshMeta::") and the colour ("meshColors::"). A transform other than the
    // identity is baked into the vertex array first and gives the stored box, which
    // becomes the box in memory once everything is written. On failure the vertex
    // array may already be baked while the box and the GPU buffers are not.
    bool SaveToProject(ProjectIO::DBAccessor& db, const glm::vec3& color, const glm::mat4& transform);
    bool SaveGeometry(ProjectIO::DBAccessor& db, const std::pair<glm::vec3, glm::vec3>& box, const glm::vec3& color,
                      const glm::mat4& transform);
    // Writes "meshMaterials::" from a raster whose slices are the material images.
    bool SaveMaterials(const Raster& combined, ProjectIO::DBAccessor& db);

    // The names other callers know these by.
    void ReadBackGeometry(bool positionsOnly) { ReadBackFromGpu(positionsOnly); }
    bool Uses16BitIndices() const { return UsesShortIndices(); }
    bool HasColor() const { return m_hasColors; }
    bool HasTexture() const { return m_hasTexCoords; }
    void CopyAppearance(const std::shared_ptr<SurfaceMesh>& other) { ShareMaterialOf(other); }
    void RequestPaint() { SetPaintPending(true); }
    bool SaveTransformedToProject(ProjectIO::DBAccessor& db, const glm::vec3& color, const glm::mat4& transform)
    {
        return SaveToProject(db, color, transform);
    }

    const std::string& GetName() const { return m_name; }
    const std::string& GetId() const { return m_id; }
    std::pair<glm::vec3, glm::vec3> GetBoundingBox() const { return {m_boxMin, m_boxMax}; }
    void SetBoundingBox(const glm::vec3& min, const glm::vec3& max);
    std::pair<glm::vec3, glm::vec3> GetWorldBoundingBox() const { return {m_worldBoxMin, m_worldBoxMax}; }
    float GetDistanceToCentreSq() const { return m_distanceToCentreSq; }
    float GetDistanceToBoxSq() const { return m_distanceToBoxSq; }
    glm::mat4 GetTransform() const { return m_transform; }
    void SetTransform(const glm::mat4& transform) { m_transform = transform; }
    int GetVertexCount() const { return m_vertexCount; }
    int GetIndexCount() const { return m_indexCount; }
    int GetFloatsPerVertex() const { return m_floatsPerVertex; }
    int GetPaintedVertexCount() const { return m_paintedVertexCount; }
    bool HasColors() const { return m_hasColors; }
    bool HasTexCoords() const { return m_hasTexCoords; }
    // Whether the GPU holds 16-bit indices.
    bool UsesShortIndices() const { return m_buffers.GetIndexSize() == 2; }
    bool IsRecordRefused() const { return m_recordRefused; }
    // Built in memory and not yet stored in the project.
    bool IsPendingUpload() const { return m_pendingUpload; }
    void SetPendingUpload(bool pending) { m_pendingUpload = pending; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsPaintPending() const { return m_paintPending; }
    void SetPaintPending(bool pending) { m_paintPending = pending; }
    glm::vec3 GetColor() const { return m_color; }
    void SetColor(const glm::vec3& color) { m_color = color; }
    float GetOpacity() const { return m_opacity; }
    void SetOpacity(float opacity) { m_opacity = opacity; }
    const std::vector<std::string>& GetTagNames() const { return m_tagNames; }
    void SetTagNames(std::vector<std::string> names) { m_tagNames = std::move(names); }
    std::vector<std::shared_ptr<MeshTagRecord>> GetTags() const { return m_tags; }
    void SetTags(std::vector<std::shared_ptr<MeshTagRecord>> tags) { m_tags = std::move(tags); }
    const TQ::TexturePtr& GetMaterialTexture() const { return m_materialTexture; }
    float GetMaterialLayerCount() const { return m_materialLayerCount; }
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

    // A packed normal word (signed x, y, z times 127, then the material byte) turned
    // by the linear part of a transform and packed again at unit length; the material
    // byte stays, and a zero normal stays zero.
    static float TurnPackedNormal(float word, const glm::mat3& linear);

    // Meshes above this many vertices use 32-bit indices.
    static constexpr int kMaxShortIndexVertices = 65535;
    // The texture unit the surface programs read the material texture from.
    static constexpr int kMaterialUnit = 10;

private:
    // Stores the record, box and sizes of the vertex array in memory.
    bool StoreGeometry(ProjectIO::DBAccessor& db, const glm::vec3& boxMin, const glm::vec3& boxMax);
    // Sets the index array of the width the vertex count implies; false, and nothing
    // set, when an index lies outside the vertices.
    bool SetIndices(std::vector<uint32_t> indices);
    // Decodes the record into the arrays; false, with the reason, when it is damaged.
    bool DecodeRecord(const MeshRecord& record, const bool* stopFlag, std::string& fault);
    // Whether the CPU arrays hold every vertex and index the counts name.
    bool HoldsGeometry() const;
    // The index array in use on the CPU: its width in bytes, 0 when none holds the indices.
    int CpuIndexSize() const;
    void DropMaterial();

    glm::vec3 m_color{1.0f};
    std::vector<std::string> m_tagNames;
    float m_opacity = 1.0f;
    std::string m_name;
    std::string m_id;
    uint64_t m_idSuffix = 0;
    uint64_t m_idPrefix = 0;
    TQ::TexturePtr m_materialTexture;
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
    glm::vec3 m_worldBoxMin{1.0e12f};
    glm::vec3 m_worldBoxMax{-1.0e24f};
    bool m_visible = true;
    bool m_pendingUpload = false;
    bool m_selected = false;
    bool m_hasColors = false;
    bool m_hasTexCoords = false;
    bool m_paintPending = false;
    // The material texture is the mesh's own 3-D image (not the 2-D stand-in).
    bool m_materialIs3D = false;
    bool m_recordRefused = false;
    int32_t m_paintedVertexCount = 0;
    float m_distanceToCentreSq = 0.0f;
    float m_distanceToBoxSq = 0.0f;
    float m_materialLayerCount = 0.0f;
    std::vector<std::shared_ptr<MeshTagRecord>> m_tags;
};
