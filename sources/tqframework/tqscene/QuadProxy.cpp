#include "tqframework/tqscene/QuadProxy.h"

#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

QuadProxy::~QuadProxy()
{
    m_buffers.Release();
}

std::unique_ptr<uint16_t[]> QuadProxy::MakeIndices(int32_t& count) const
{
    count = 6;
    return std::unique_ptr<uint16_t[]>(new uint16_t[6]{0, 2, 1, 0, 3, 2});
}

std::unique_ptr<float[]> QuadProxy::MakeVertices(const glm::vec2& origin, const glm::vec2& size, int32_t& count) const
{
    count = 4;
    const float x = origin.x;
    const float y = origin.y;
    const float w = size.x;
    const float h = size.y;
    return std::unique_ptr<float[]>(new float[16]{
        -1.0f, -1.0f, x,     y + h, // bottom left
        -1.0f, 1.0f,  x,     y,     // top left
        1.0f,  1.0f,  x + w, y,     // top right
        1.0f,  -1.0f, x + w, y + h, // bottom right
    });
}

void QuadProxy::Build(const glm::vec2& textureOrigin, const glm::vec2& textureSize)
{
    m_textureTransform = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    const std::unique_ptr<float[]> vertices = MakeVertices(textureOrigin, textureSize, vertexCount);
    const std::unique_ptr<uint16_t[]> indices = MakeIndices(indexCount);
    m_buffers.Create();
    m_buffers.Upload(vertices.get(), vertexCount, kStride, indices.get(), indexCount, 2);
}

void QuadProxy::Draw(TQ::Shader* shader)
{
    if (!shader || m_buffers.vertexBuffer == 0)
        return;
    if (shader->u_textureTransform.location != -1)
        glUniform4fv(shader->u_textureTransform.location, 1, glm::value_ptr(m_textureTransform));
    m_buffers.Bind();
    const int32_t position = shader->a_pos.location;
    const int32_t uv = shader->a_uv.location;
    if (position != -1)
    {
        glEnableVertexAttribArray(static_cast<GLuint>(position));
        glVertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, m_buffers.stride, nullptr);
    }
    if (uv != -1)
    {
        glEnableVertexAttribArray(static_cast<GLuint>(uv));
        glVertexAttribPointer(static_cast<GLuint>(uv), 2, GL_FLOAT, GL_FALSE, m_buffers.stride,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(8)));
    }
    m_buffers.DrawSingle();
    if (position != -1)
        glDisableVertexAttribArray(static_cast<GLuint>(position));
    if (uv != -1)
        glDisableVertexAttribArray(static_cast<GLuint>(uv));
    m_buffers.Unbind();
}
