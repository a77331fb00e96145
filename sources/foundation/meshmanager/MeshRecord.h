#pragma once

#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The stored geometry of one mesh ("meshes::name"). The blocks are LZ4 blocks of the
// interleaved vertex buffer and of the triangle index buffer; the sizes are those
// of the buffers before compression.
struct MeshRecord
{
    std::vector<uint8_t> vertexData;
    // vertex count x vertexStride x 4 bytes.
    int32_t vertexDataSize = 0;
    // 4-byte words per vertex: 4 (position, normal), 5 (+ colour), 6 (+ u, v), 7 (all).
    int32_t vertexStride = 0;
    std::vector<uint8_t> indexData;
    // index count x indexSize bytes.
    int32_t indexDataSize = 0;
    // Bytes per index, 2 or 4; -1 marks a record that is not stored.
    int32_t indexSize = -1;
    glm::vec3 boxMin{0.0f};
    glm::vec3 boxMax{0.0f};

    bool IsStored() const { return indexSize >= 0; }
};

// The material image of one mesh ("meshMaterials::name"): all material images
// stacked as the slices of one raster.
struct MeshMaterialRecord
{
    // Raster::DataType of the image.
    int32_t pixelType = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t layers = 0;
    // i32 storedSize, i32 rawSize, then an LZ4 block of storedSize bytes, or (storedSize
    // -1) the rawSize image bytes as they are. Empty: the mesh has no material image.
    std::vector<uint8_t> textureData;
    // Always written empty.
    std::vector<glm::vec3> points;

    bool HasData() const { return !textureData.empty(); }
};

// Opacity per tag name, and the own transform per mesh name, as the shared session
// state carries them: a count, then the entries in ascending name order.
using TagOpacityMap = std::map<std::string, float>;
using MeshTransformMap = std::map<std::string, glm::mat4>;

namespace MeshTexture
{
// The largest material raster that one texture block can hold.
constexpr uint64_t kMaxImageBytes = 0x7E000000;
// The texture block of a material record for the image bytes: compressed when that
// makes it smaller, raw otherwise.
std::vector<uint8_t> Encode(const uint8_t* image, size_t size);
// The image bytes of a texture block; false (out untouched) when the block is
// damaged or does not hold exactly its stated size.
bool Decode(const std::vector<uint8_t>& block, std::vector<uint8_t>& out);
} // namespace MeshTexture

namespace TQSerialisation
{
// A 32-bit count, then that many bytes, moved in one piece.
void WriteByteBlock(const TQ::FileHandle& file, const std::vector<uint8_t>& block);
void ReadByteBlock(const TQ::FileHandle& file, std::vector<uint8_t>& block);

void Transfer(Stream& stream, MeshRecord& record);
void Transfer(Stream& stream, MeshMaterialRecord& record);

void WriteMeshRecord(const TQ::FileHandle& file, const MeshRecord& record);
void ReadMeshRecord(const TQ::FileHandle& file, MeshRecord& record);
void WriteMeshMaterial(const TQ::FileHandle& file, const MeshMaterialRecord& record);
void ReadMeshMaterial(const TQ::FileHandle& file, MeshMaterialRecord& record);
// The map readers add to the map they are given and overwrite what the stream names.
void WriteTagOpacities(const TQ::FileHandle& file, const TagOpacityMap& opacities);
void ReadTagOpacities(const TQ::FileHandle& file, TagOpacityMap& opacities);
void WriteMeshTransforms(const TQ::FileHandle& file, const MeshTransformMap& transforms);
void ReadMeshTransforms(const TQ::FileHandle& file, MeshTransformMap& transforms);
} // namespace TQSerialisation
