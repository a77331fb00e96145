#pragma once

#include "tqframework/tqscene/MeshBuffers.h"

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>

namespace TQ
{
class Shader;
}

// A textured rectangle of two triangles covering clip space, drawn with a caller's
// program: the full-screen pass of the filters and the screens of GUI panels.
class QuadProxy
{
public:
    // 16 bytes per vertex: clip-space position, then texture coordinate.
    static constexpr int32_t kStride = 16;

    QuadProxy() = default;
    virtual ~QuadProxy();

    QuadProxy(const QuadProxy&) = delete;
    QuadProxy& operator=(const QuadProxy&) = delete;

    // Builds (or rebuilds) the buffers over the texture rectangle origin..origin+size.
    void Build(const glm::vec2& textureOrigin, const glm::vec2& textureSize);
    // The caller has made the program current.
    virtual void Draw(TQ::Shader* shader);

    virtual std::unique_ptr<uint16_t[]> MakeIndices(int32_t& count) const;
    // Vertex 1 is the top-left corner (−1, 1) and samples the rectangle's origin, so
    // an image stored top row first shows upright.
    virtual std::unique_ptr<float[]> MakeVertices(const glm::vec2& textureOrigin, const glm::vec2& textureSize,
                                                  int32_t& count) const;

    const MeshBuffers& GetBuffers() const { return m_buffers; }
    const glm::vec4& GetTextureTransform() const { return m_textureTransform; }

private:
    MeshBuffers m_buffers;
    // Offset in x and y, scale in z and w.
    glm::vec4 m_textureTransform{0.0f, 0.0f, 1.0f, 1.0f};
    glm::mat3 m_transform2d{1.0f};
};
