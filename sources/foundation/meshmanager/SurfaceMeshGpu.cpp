#include "foundation/meshmanager/SurfaceMesh.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

void SurfaceMesh::Upload(bool freeCpuCopy)
{
    if (m_vertexCount > 0 && m_indexCount > 0)
    {
        if (!HoldsGeometry())
        {
            LogMessage(LogError, "Mesh %s not uploaded: its vertices or indices are not in memory", m_name.c_str());
            ZVLOG_LOCATION();
        }
        else
        {
            m_buffers.Create();
            const bool shortIndices = CpuIndexSize() == 2;
            const void* indices = shortIndices ? static_cast<const void*>(m_indices16.data())
                                               : static_cast<const void*>(m_indices32.data());
            m_buffers.Upload(m_vertices.data(), m_vertexCount, m_floatsPerVertex * 4, indices, m_indexCount,
                             shortIndices ? 2 : 4);
        }
    }
    if (freeCpuCopy)
        FreeCpuData();
}

void SurfaceMesh::Draw(TQ::Shader* program)
{
    if (!program || m_buffers.vertexBuffer == 0 || m_buffers.indexCount == 0)
        return;
    // Only the mesh's own 3-D image goes on the 3-D target; the 2-D stand-in of an
    // unsupported image cannot, and the program is told there is no slice to read.
    const bool material = m_hasTexCoords && m_materialTexture && m_materialIs3D;
    const TQ::Shader::UniformInfo layers = program->GetUniform("u_mtlCount");
    if (layers.location != -1)
        glUniform1f(layers.location, material ? m_materialLayerCount : 0.0f);

    struct Attribute
    {
        int32_t location;
        GLint components;
        GLenum type;
        int32_t offset;
        bool present;
    };
    const int32_t stride = m_buffers.stride;
    const int32_t uvOffset = m_hasColors ? 20 : 16;
    // An attribute is read only where the vertex has room for it.
    const Attribute attributes[] = {
        {program->a_pos.location, 3, GL_FLOAT, 0, stride >= 12},
        {program->a_normal.location, 4, GL_BYTE, 12, stride >= 16},
        {program->a_color.location, 3, GL_UNSIGNED_BYTE, 16, m_hasColors && stride >= 20},
        {program->a_uv.location, 2, GL_FLOAT, uvOffset, m_hasTexCoords && stride >= uvOffset + 8},
    };

    m_buffers.Bind();
    std::vector<GLuint> enabled;
    for (const Attribute& attribute : attributes)
    {
        if (attribute.location == -1 || !attribute.present)
            continue;
        const GLuint location = static_cast<GLuint>(attribute.location);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, attribute.components, attribute.type, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(attribute.offset)));
        glVertexAttribDivisor(location, 0);
        enabled.push_back(location);
    }
    if (material)
        m_materialTexture->Bind3D(kMaterialUnit);
    m_buffers.DrawSingle();
    if (material)
    {
        m_materialTexture->Unbind3D();
        glActiveTexture(GL_TEXTURE0);
    }
    for (GLuint location : enabled)
        glDisableVertexAttribArray(location);
    m_buffers.Unbind();
}

void SurfaceMesh::ReadBackFromGpu(bool positionsOnly)
{
    if (m_buffers.vertexBuffer == 0)
        return;
    if (m_buffers.vertexCount != m_vertexCount || m_buffers.stride != m_floatsPerVertex * 4 ||
        m_buffers.indexCount != m_indexCount)
    {
        LogMessage(LogError, "Mesh %s not read back: its GPU buffers hold another geometry", m_name.c_str());
        ZVLOG_LOCATION();
        return;
    }
    const size_t count = static_cast<size_t>(m_vertexCount);
    const size_t stride = static_cast<size_t>(m_floatsPerVertex);
    std::vector<float> all(count * stride);
    m_buffers.ReadVertices(all.data(), m_vertexCount, m_floatsPerVertex);
    const size_t kept = positionsOnly ? 4u : stride;
    if (kept == stride)
        m_vertices = std::move(all);
    else
    {
        m_vertices.resize(count * kept);
        for (size_t v = 0; v < count; ++v)
            std::copy(all.begin() + static_cast<std::ptrdiff_t>(v * stride),
                      all.begin() + static_cast<std::ptrdiff_t>(v * stride + kept),
                      m_vertices.begin() + static_cast<std::ptrdiff_t>(v * kept));
    }

    if (m_buffers.GetIndexSize() == 2)
    {
        m_indices32 = {};
        m_indices16.resize(static_cast<size_t>(m_indexCount));
        m_buffers.ReadIndices(m_indices16.data(), m_indexCount);
    }
    else
    {
        m_indices16 = {};
        m_indices32.resize(static_cast<size_t>(m_indexCount));
        m_buffers.ReadIndices(m_indices32.data(), m_indexCount);
    }
}
