#include "foundation/meshmanager/MeshRecord.h"

#include "projectfileio/BlockPayload.h"

#include <limits>
#include <stdexcept>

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
namespace
{
// Line numbers of the messages, as for the other primitives: they name the
// operation, not a place in a file.
constexpr int kLineWriteByteBlock = 270;
constexpr int kLineReadByteBlock = 287;

[[noreturn]] void Fail(const char* operation, int line)
{
    throw std::runtime_error(std::string("IO Error. Failed on ") + operation + " in TQSerialisation.h line " +
                             std::to_string(line));
}
} // namespace

void WriteByteBlock(const TQ::FileHandle& file, const std::vector<uint8_t>& block)
{
    if (block.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        Fail("WriteByte", kLineWriteByteBlock);
    WriteInt(file, static_cast<int32_t>(block.size()));
    if (!block.empty() &&
        (!file.GetFile() || !file.GetFile()->Write(reinterpret_cast<const char*>(block.data()), block.size())))
        Fail("WriteByte", kLineWriteByteBlock);
}

void ReadByteBlock(const TQ::FileHandle& file, std::vector<uint8_t>& block)
{
    // The count is checked against the bytes that are left before anything is sized.
    const int32_t count = ReadCount(file);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    if (count > 0 && !file.Read(reinterpret_cast<char*>(bytes.data()), bytes.size()))
        Fail("Read", kLineReadByteBlock);
    block = std::move(bytes);
}

void Transfer(Stream& stream, MeshRecord& record)
{
    if (stream.IsReading())
        ReadByteBlock(stream.GetFile(), record.vertexData);
    else
        WriteByteBlock(stream.GetFile(), record.vertexData);
    Transfer(stream, record.vertexDataSize);
    Transfer(stream, record.vertexStride);
    if (stream.IsReading())
        ReadByteBlock(stream.GetFile(), record.indexData);
    else
        WriteByteBlock(stream.GetFile(), record.indexData);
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
    if (stream.IsReading())
        ReadByteBlock(stream.GetFile(), record.textureData);
    else
        WriteByteBlock(stream.GetFile(), record.textureData);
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
