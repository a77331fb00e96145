#include "tqframework/tqscene/Mesh.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>

#include <vector>

namespace TQ
{
namespace
{
// Keeps the triangles whose three indices name existing vertices, logging each
// index that does not.
template <typename Index>
std::vector<Index> ValidTriangles(const Index* indices, int32_t count, int32_t vertexCount, int level)
{
    std::vector<Index> kept;
    kept.reserve(static_cast<size_t>(count));
    for (int32_t t = 0; t + 2 < count; t += 3)
    {
        bool valid = true;
        for (int32_t k = 0; k < 3; ++k)
            if (static_cast<int64_t>(indices[t + k]) >= vertexCount)
            {
                valid = false;
                LogMessage(level, "m_rawIntIndices[i] < 0 || m_rawIntIndices[i] >= m_verticesCount");
                ZVLOG_LOCATION();
            }
        if (valid)
            kept.insert(kept.end(), indices + t, indices + t + 3);
    }
    return kept;
}
} // namespace

Mesh::~Mesh()
{
    FreeCpuCopy();
    delete m_collider;
    m_buffers.Release();
}

void Mesh::SetCollider(MeshCollider* collider)
{
    delete m_collider;
    m_collider = collider;
}

void Mesh::FreeCpuCopy()
{
    delete[] m_rawIntIndices;
    delete[] m_rawShortIndices;
    delete[] m_rawVertices;
    m_rawIntIndices = nullptr;
    m_rawShortIndices = nullptr;
    m_rawVertices = nullptr;
}

void Mesh::Upload(bool releaseCpuCopy)
{
    m_buffers.Create();
    m_buffers.CreateTextures();
    if (m_rawIntIndices)
    {
        const std::vector<uint32_t> kept = ValidTriangles(m_rawIntIndices, m_indicesCount, m_verticesCount, LogWarning);
        m_buffers.Upload(m_rawVertices, m_verticesCount, m_stride, kept.data(), static_cast<int32_t>(kept.size()), 4);
    }
    else if (m_rawShortIndices)
    {
        const std::vector<uint16_t> kept = ValidTriangles(m_rawShortIndices, m_indicesCount, m_verticesCount, LogError);
        m_buffers.Upload(m_rawVertices, m_verticesCount, m_stride, kept.data(), static_cast<int32_t>(kept.size()), 2);
    }
    else
        return;
    if (releaseCpuCopy)
        FreeCpuCopy();
}

void Mesh::Draw(Shader* shader)
{
    if (!shader)
        return;
    struct Attribute
    {
        int32_t location;
        int32_t offset;
        GLint components;
        GLenum type;
    };
    const Attribute attributes[] = {
        {shader->a_pos.location, m_positionOffset, 3, GL_FLOAT},
        {shader->a_normal.location, m_normalOffset, 3, GL_BYTE},
        {shader->a_color.location, m_colorOffset, 3, GL_FLOAT},
        {shader->a_uv.location, m_uvOffset, 2, GL_FLOAT},
        {shader->a_uv2.location, m_uv2Offset, 2, GL_FLOAT},
        {shader->a_alpha.location, m_alphaOffset, 1, GL_FLOAT},
    };
    m_buffers.Bind();
    std::vector<GLuint> enabled;
    for (const Attribute& attribute : attributes)
    {
        if (attribute.location == -1 || attribute.offset == -1)
            continue;
        const GLuint location = static_cast<GLuint>(attribute.location);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, attribute.components, attribute.type, GL_FALSE, m_stride,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(attribute.offset)));
        glVertexAttribDivisor(location, 0);
        enabled.push_back(location);
    }
    m_buffers.BindColorBuffer();
    m_buffers.BindMatrixBuffer();
    // Another mesh's upload may have left its own instance textures on the units.
    m_buffers.BindInstanceTextures();
    m_buffers.SetInstanceCount(m_instanceCount);
    m_buffers.Draw();
    m_buffers.Unbind();
    m_buffers.UnbindTextureBuffer();
    for (GLuint location : enabled)
        glDisableVertexAttribArray(location);
}

void Mesh::UploadInstanceMatrices()
{
    m_buffers.UploadMatrices(m_instanceMatrices, m_instanceCount);
}

void Mesh::UploadInstanceColors()
{
    m_buffers.UploadColors(m_instanceColors, m_instanceCount);
}
} // namespace TQ
