#pragma once

#include "tqframework/tqscene/MeshBuffers.h"
#include "tqframework/tqscene/MeshCollider.h"

#include <cstdint>

namespace TQ
{
class Shader;

// An indexed triangle mesh: interleaved vertex bytes with a per-mesh layout, 16- or
// 32-bit indices, its GPU buffers, and per-instance matrices and colours. Every
// draw is instanced; a plain mesh has one instance.
class Mesh
{
public:
    Mesh() = default;
    virtual ~Mesh();

    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    virtual void Draw(Shader* shader);
    virtual void OnFrame() {}
    virtual void SetInstanceMatrices(const glm::mat4* matrices) { m_instanceMatrices = matrices; }
    virtual void SetInstanceColors(const glm::vec4* colors) { m_instanceColors = colors; }
    virtual void SetInstanceCount(int32_t count) { m_instanceCount = count; }
    // Uploads vertices and indices; triangles with an index outside the vertices
    // are logged and left out. With releaseCpuCopy the CPU arrays are freed after.
    virtual void Upload(bool releaseCpuCopy);
    virtual void UploadInstanceMatrices();
    virtual void UploadInstanceColors();
    virtual MeshCollider* GetCollider() { return m_collider; }
    virtual int32_t GetKind() const { return 1; }

    const MeshBuffers& GetBuffers() const { return m_buffers; }
    void SetCollider(MeshCollider* collider);

    // Filled by loaders; owned (allocated with new[]).
    MeshCollider* m_collider = nullptr;
    MeshBuffers m_buffers;
    uint32_t* m_rawIntIndices = nullptr;
    uint16_t* m_rawShortIndices = nullptr;
    const glm::mat4* m_instanceMatrices = nullptr;
    const glm::vec4* m_instanceColors = nullptr;
    uint8_t* m_rawVertices = nullptr;
    int32_t m_verticesCount = 0;
    int32_t m_indicesCount = 0;
    int32_t m_instanceCount = 1;
    int32_t m_stride = 0;
    int32_t m_positionOffset = -1;
    int32_t m_normalOffset = -1;
    int32_t m_colorOffset = -1;
    int32_t m_uvOffset = -1;
    int32_t m_uv2Offset = -1;
    int32_t m_alphaOffset = -1;

private:
    void FreeCpuCopy();
};
} // namespace TQ
