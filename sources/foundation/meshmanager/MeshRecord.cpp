#include "foundation/meshmanager/MeshRecord.h"

#include "projectfileio/metadata/BlockPayload.h"


namespace MeshTexture
{
std::vector<uint8_t> Encode(const uint8_t* image, size_t size)
{
    return ProjectIO::BlockPayload::EncodeBytes(image, size);
}

bool Decode(const std::vector<uint8_t>& block, std::vector<uint8_t>& out)
{
    namespace BlockPayload = ProjectIO::BlockPayload;
    const char* const payload = reinterpret_cast<const char*>(block.data());
    const int64_t rawSize = BlockPayload::GetUncompressedSize(payload, block.size());
    if (rawSize < 0)
        return false;
    // LZ4 expands at most 255-fold: a larger stated size is damage, not data.
    const uint64_t available = block.size() - BlockPayload::kPrefixLength;
    if (static_cast<uint64_t>(rawSize) > available * 255u + 16u)
        return false;
    std::vector<uint8_t> image(static_cast<size_t>(rawSize));
    if (!BlockPayload::Decode(payload, block.size(), reinterpret_cast<char*>(image.data()), image.size()))
        return false;
    out = std::move(image);
    return true;
}
} // namespace MeshTexture

namespace TQSerialisation
{
void WriteByteBlock(const TQ::FileHandle& file, const std::vector<uint8_t>& block) { Serialise(file, block); }
void ReadByteBlock(const TQ::FileHandle& file, std::vector<uint8_t>& block) { Deserialise(file, block); }

void Transfer(Stream& stream, MeshRecord& record)
{
    Transfer(stream, record.vertexData);
    Transfer(stream, record.vertexDataSize);
    Transfer(stream, record.vertexStride);
    Transfer(stream, record.indexData);
    Transfer(stream, record.indexDataSize);
    Transfer(stream, record.indexSize);
    Transfer(stream, record.boxMin);
    Transfer(stream, record.boxMax);
}

void Transfer(Stream& stream, MeshMaterialRecord& record)
{
    Transfer(stream, record.pixelType);
    Transfer(stream, record.width);
    Transfer(stream, record.height);
    Transfer(stream, record.layers);
    Transfer(stream, record.textureData);
    Transfer(stream, record.points);
}

void WriteMeshRecord(const TQ::FileHandle& file, const MeshRecord& record) { Serialise(file, record); }
void ReadMeshRecord(const TQ::FileHandle& file, MeshRecord& record) { Deserialise(file, record); }
void WriteMeshMaterial(const TQ::FileHandle& file, const MeshMaterialRecord& record) { Serialise(file, record); }
void ReadMeshMaterial(const TQ::FileHandle& file, MeshMaterialRecord& record) { Deserialise(file, record); }
void WriteTagOpacities(const TQ::FileHandle& file, const TagOpacityMap& opacities) { Serialise(file, opacities); }
void ReadTagOpacities(const TQ::FileHandle& file, TagOpacityMap& opacities) { Deserialise(file, opacities); }
void WriteMeshTransforms(const TQ::FileHandle& file, const MeshTransformMap& transforms)
{
    Serialise(file, transforms);
}
void ReadMeshTransforms(const TQ::FileHandle& file, MeshTransformMap& transforms) { Deserialise(file, transforms); }
} // namespace TQSerialisation
