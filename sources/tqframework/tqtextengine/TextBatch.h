#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>

// The quads of all text added between two flushes, drawn with one indexed draw
// call from client memory. The index array is built once.
class TextBatch
{
public:
    static constexpr int32_t kMaxQuads = 2048;
    static constexpr int32_t kMaxVertices = kMaxQuads * 4;
    static constexpr int32_t kMaxIndices = kMaxQuads * 6;

    struct Vertex
    {
        float x = 0.0f, y = 0.0f; // pixels scaled by (2 / width, -2 / height)
        float u = 0.0f, v = 0.0f;
        uint8_t color[4] = {0, 0, 0, 0};
    };
    static_assert(sizeof(Vertex) == 20, "the vertex layout is fixed at 20 bytes");

    TextBatch();

    void SetViewportSize(glm::ivec2 size);
    void SetAtlasSize(glm::ivec2 size);
    glm::ivec2 GetViewportSize() const { return {m_viewportWidth, m_viewportHeight}; }
    glm::vec2 GetPositionScale() const { return {m_positionScaleX, m_positionScaleY}; }
    glm::vec2 GetTextureScale() const { return {m_textureScaleU, m_textureScaleV}; }

    bool IsFull() const { return m_vertexCount >= kMaxVertices; }
    // Four vertices in the order top-left, top-right, bottom-left, bottom-right.
    // False (nothing added) when the batch is full.
    bool AddQuad(const Vertex& topLeft, const Vertex& topRight, const Vertex& bottomLeft, const Vertex& bottomRight);
    void Clear();

    int32_t GetVertexCount() const { return m_vertexCount; }
    int32_t GetIndexCount() const { return m_indexCount; }
    const Vertex* GetVertices() const { return m_vertices.data(); }
    const uint16_t* GetIndices() const { return m_indices.data(); }

private:
    std::array<Vertex, kMaxVertices> m_vertices;
    uint16_t m_vertexCount = 0;
    std::array<uint16_t, kMaxIndices> m_indices;
    int32_t m_indexCount = 0;
    float m_positionScaleX = 0.0f;
    float m_positionScaleY = 0.0f;
    float m_textureScaleU = 0.0f;
    float m_textureScaleV = 0.0f;
    int32_t m_viewportWidth = 0;
    int32_t m_viewportHeight = 0;
    int32_t m_atlasWidth = 0;
    int32_t m_atlasHeight = 0;
};
