#pragma once

#include "foundation/meshmanager/MeshBlock.h"
#include "foundation/meshmanager/MeshRecord.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ZvTest
{
// One 4-byte word of a vertex from its four bytes.
inline float Word(int b0, int b1, int b2, int b3)
{
    const uint8_t bytes[4] = {uint8_t(b0), uint8_t(b1), uint8_t(b2), uint8_t(b3)};
    float word = 0.0f;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

inline std::array<int, 4> SignedBytes(float word)
{
    int8_t bytes[4];
    std::memcpy(bytes, &word, sizeof(bytes));
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// The interleaved vertices and triangles of a flat grid of columns x rows vertices
// spanning [x0, x1] x [y0, y1] at z = 0, normals towards +z. Words after the normal
// are filled per layout: colour (r, g, b, material), then u, v.
struct Grid
{
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    int stride = 4;

    Grid(int columns, int rows, int stride_, float x0 = -1.0f, float x1 = 1.0f, float y0 = -1.0f, float y1 = 1.0f,
         std::array<int, 3> colour = {255, 255, 255}, int material = 0)
        : stride(stride_)
    {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
            {
                const float u = columns > 1 ? float(c) / float(columns - 1) : 0.0f;
                const float v = rows > 1 ? float(r) / float(rows - 1) : 0.0f;
                vertices.insert(vertices.end(), {x0 + u * (x1 - x0), y0 + v * (y1 - y0), 0.0f,
                                                 Word(0, 0, 127, material)});
                if (stride % 2 == 1)
                    vertices.push_back(Word(colour[0], colour[1], colour[2], material));
                if (stride > 5)
                    vertices.insert(vertices.end(), {u, v});
            }
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < columns; ++c)
            {
                const uint32_t a = uint32_t(r * columns + c);
                const uint32_t b = a + 1;
                const uint32_t d = a + uint32_t(columns);
                indices.insert(indices.end(), {a, b, d + 1, a, d + 1, d});
            }
    }

    int VertexCount() const { return int(vertices.size()) / stride; }
    glm::vec3 Position(size_t v) const
    {
        return {vertices[v * size_t(stride)], vertices[v * size_t(stride) + 1], vertices[v * size_t(stride) + 2]};
    }
    // Appends another grid's vertices and triangles.
    void Append(const Grid& other)
    {
        const uint32_t base = uint32_t(VertexCount());
        vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
        for (const uint32_t index : other.indices)
            indices.push_back(base + index);
    }
};

// A mesh record as the store writes it: both blocks compressed, the stated sizes
// those of the raw arrays.
inline MeshRecord MakeRecord(const std::vector<float>& vertices, int stride, const std::vector<uint32_t>& indices,
                             int indexSize, const glm::vec3& boxMin = glm::vec3(-1.0f),
                             const glm::vec3& boxMax = glm::vec3(1.0f))
{
    MeshRecord record;
    record.vertexData = MeshBlock::Compress(vertices.data(), vertices.size() * 4);
    record.vertexDataSize = int32_t(vertices.size() * 4);
    record.vertexStride = stride;
    if (indexSize == 2)
    {
        const std::vector<uint16_t> narrow(indices.begin(), indices.end());
        record.indexData = MeshBlock::Compress(narrow.data(), narrow.size() * 2);
    }
    else
        record.indexData = MeshBlock::Compress(indices.data(), indices.size() * 4);
    record.indexDataSize = int32_t(indices.size()) * indexSize;
    record.indexSize = indexSize;
    record.boxMin = boxMin;
    record.boxMax = boxMax;
    return record;
}
} // namespace ZvTest
