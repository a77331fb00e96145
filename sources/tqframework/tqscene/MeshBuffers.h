#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

// The GPU side of one mesh: vertex and index buffers and the two buffer textures
// through which instance colours and matrices reach the vertex shader.
struct MeshBuffers
{
    static constexpr int32_t kIndex16 = 5123;
    static constexpr int32_t kIndex32 = 5125;
    // The texture units of the instance colours ("u_color_tbo") and matrices
    // ("u_model_matrix_tbo"). Kept clear of the low units, which material instances
    // fill with their textures from unit 0: one unit cannot serve a buffer sampler
    // and a 2-D sampler in the same draw.
    static constexpr int32_t kColorUnit = 14;
    static constexpr int32_t kMatrixUnit = 15;

    int32_t vertexCount = -1;
    int32_t indexCount = 0;
    int32_t instanceCount = 1;
    int32_t stride = -1;
    int32_t indexType = -1;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t colorBuffer = 0;
    uint32_t matrixBuffer = 0;
    uint32_t colorTexture = 0;
    uint32_t matrixTexture = 0;

    void Create();
    void CreateTextures();
    // indexSize is 2 or 4.
    void Upload(const void* vertices, int32_t vertexCount, int32_t stride, const void* indices, int32_t indexCount,
                int32_t indexSize);
    void Bind() const;
    void Unbind() const;
    void BindColorBuffer() const;
    void BindMatrixBuffer() const;
    void UnbindTextureBuffer() const;
    // Binds this mesh's colour and matrix textures on their units.
    void BindInstanceTextures() const;
    void SetInstanceCount(int32_t count) { instanceCount = count; }
    // Colours on kColorUnit, matrices on kMatrixUnit; the textures stay bound there.
    void UploadColors(const glm::vec4* colors, int32_t count);
    void UploadMatrices(const glm::mat4* matrices, int32_t count);
    // Both count one draw call and their triangles in the frame statistics.
    void Draw() const;
    void DrawSingle() const;
    void ReadIndices(void* destination, int32_t count) const;
    void ReadVertices(float* destination, int32_t count, int32_t floatsPerVertex) const;
    int32_t GetIndexSize() const;
    void Release();
};
