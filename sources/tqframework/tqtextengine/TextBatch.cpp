#include "tqframework/tqtextengine/TextBatch.h"

TextBatch::TextBatch()
{
    for (int32_t q = 0; q < kMaxQuads; ++q)
    {
        const uint16_t v = static_cast<uint16_t>(q * 4);
        uint16_t* quad = &m_indices[static_cast<size_t>(q) * 6];
        quad[0] = v;
        quad[1] = static_cast<uint16_t>(v + 1);
        quad[2] = static_cast<uint16_t>(v + 2);
        quad[3] = static_cast<uint16_t>(v + 1);
        quad[4] = static_cast<uint16_t>(v + 3);
        quad[5] = static_cast<uint16_t>(v + 2);
    }
}

void TextBatch::SetViewportSize(glm::ivec2 size)
{
    m_viewportWidth = size.x;
    m_viewportHeight = size.y;
    m_positionScaleX = size.x != 0 ? 2.0f / static_cast<float>(size.x) : 0.0f;
    m_positionScaleY = size.y != 0 ? -2.0f / static_cast<float>(size.y) : 0.0f;
}

void TextBatch::SetAtlasSize(glm::ivec2 size)
{
    m_atlasWidth = size.x;
    m_atlasHeight = size.y;
    m_textureScaleU = size.x != 0 ? 1.0f / static_cast<float>(size.x) : 0.0f;
    m_textureScaleV = size.y != 0 ? 1.0f / static_cast<float>(size.y) : 0.0f;
}

bool TextBatch::AddQuad(const Vertex& topLeft, const Vertex& topRight, const Vertex& bottomLeft,
                        const Vertex& bottomRight)
{
    if (IsFull())
        return false;
    Vertex* v = &m_vertices[m_vertexCount];
    v[0] = topLeft;
    v[1] = topRight;
    v[2] = bottomLeft;
    v[3] = bottomRight;
    m_vertexCount = static_cast<uint16_t>(m_vertexCount + 4);
    m_indexCount += 6;
    return true;
}

void TextBatch::Clear()
{
    m_vertexCount = 0;
    m_indexCount = 0;
}
