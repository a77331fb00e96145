#include "tqframework/tqscene/MeshBuffers.h"

#include "tqframework/GLHelpers.h"
#include "tqframework/profiler/FrameStatistics.h"

#include <epoxy/gl.h>

void MeshBuffers::Create()
{
    Release();
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glGenBuffers(1, &colorBuffer);
    glGenBuffers(1, &matrixBuffer);
}

void MeshBuffers::CreateTextures()
{
    if (colorTexture == 0)
        glGenTextures(1, &colorTexture);
    if (matrixTexture == 0)
        glGenTextures(1, &matrixTexture);
}

void MeshBuffers::Upload(const void* vertices, int32_t vertices_, int32_t stride_, const void* indices,
                         int32_t indices_, int32_t indexSize)
{
    indexType = indexSize == 2 ? kIndex16 : kIndex32;
    stride = stride_;
    vertexCount = vertices_;
    indexCount = indices_;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_) * stride_, vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_) * indexSize, indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshBuffers::Bind() const
{
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
}

void MeshBuffers::Unbind() const
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshBuffers::BindColorBuffer() const
{
    glBindBuffer(GL_TEXTURE_BUFFER, colorBuffer);
}

void MeshBuffers::BindMatrixBuffer() const
{
    glBindBuffer(GL_TEXTURE_BUFFER, matrixBuffer);
}

void MeshBuffers::UnbindTextureBuffer() const
{
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

void MeshBuffers::BindInstanceTextures() const
{
    glActiveTexture(GL_TEXTURE0 + kColorUnit);
    glBindTexture(GL_TEXTURE_BUFFER, colorTexture);
    glActiveTexture(GL_TEXTURE0 + kMatrixUnit);
    glBindTexture(GL_TEXTURE_BUFFER, matrixTexture);
    glActiveTexture(GL_TEXTURE0);
}

void MeshBuffers::UploadColors(const glm::vec4* colors, int32_t count)
{
    glActiveTexture(GL_TEXTURE0 + kColorUnit);
    glBindTexture(GL_TEXTURE_BUFFER, colorTexture);
    glBindBuffer(GL_TEXTURE_BUFFER, colorBuffer);
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(count) * 16, colors, GL_DYNAMIC_DRAW);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, colorBuffer);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

void MeshBuffers::UploadMatrices(const glm::mat4* matrices, int32_t count)
{
    SetInstanceCount(count);
    glActiveTexture(GL_TEXTURE0 + kMatrixUnit);
    glBindTexture(GL_TEXTURE_BUFFER, matrixTexture);
    glBindBuffer(GL_TEXTURE_BUFFER, matrixBuffer);
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(count) * 64, matrices, GL_DYNAMIC_DRAW);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, matrixBuffer);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

void MeshBuffers::Draw() const
{
    glDrawElementsInstanced(GL_TRIANGLES, indexCount, static_cast<GLenum>(indexType), nullptr, instanceCount);
    FrameStatistics& statistics = FrameStatistics::GetInstance();
    statistics.AddDrawCall();
    statistics.AddTriangles(indexCount / 3 * instanceCount);
}

void MeshBuffers::DrawSingle() const
{
    glDrawElements(GL_TRIANGLES, indexCount, static_cast<GLenum>(indexType), nullptr);
    FrameStatistics& statistics = FrameStatistics::GetInstance();
    statistics.AddDrawCall();
    statistics.AddTriangles(indexCount / 3);
}

void MeshBuffers::ReadIndices(void* destination, int32_t count) const
{
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * GetIndexSize(), destination);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshBuffers::ReadVertices(float* destination, int32_t count, int32_t floatsPerVertex) const
{
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * floatsPerVertex * 4, destination);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

int32_t MeshBuffers::GetIndexSize() const
{
    if (indexType == kIndex16)
        return 2;
    if (indexType == kIndex32)
        return 4;
    return 0;
}

void MeshBuffers::Release()
{
    if (vertexBuffer != 0 && TQ::GLEntryPointsLoaded())
    {
        const GLuint buffers[] = {vertexBuffer, indexBuffer, colorBuffer, matrixBuffer};
        glDeleteBuffers(4, buffers);
        // The buffer textures go with the buffers they show.
        const GLuint textures[] = {colorTexture, matrixTexture};
        glDeleteTextures(2, textures);
    }
    vertexBuffer = indexBuffer = colorBuffer = matrixBuffer = 0;
    colorTexture = matrixTexture = 0;
}
