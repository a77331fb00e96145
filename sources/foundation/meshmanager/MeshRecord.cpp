#include "foundation/meshmanager/MeshRecord.h"

#include <lz4.h>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace
{
// The texture block's header: storedSize and rawSize.
constexpr size_t kTextureHeader = 8;

int32_t ReadHeaderInt(const uint8_t* bytes)
{
    int32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

void WriteHeaderInt(uint8_t* bytes, int32_t value) { std::memcpy(bytes, &value, sizeof(value)); }
} // namespace

namespace MeshTexture
{
std::vector<uint8_t> Encode(const uint8_t* image, size_t size)
{
    if (size > static_cast<size_t>(LZ4_MAX_INPUT_SIZE))
        return {};
    const int rawSize = static_cast<int>(size);
    std::vector<uint8_t> block(kTextureHeader + static_cast<size_t>(LZ4_compressBound(rawSize)));
    const int compressed =
        rawSize == 0 ? 0
                     : LZ4_compress_default(reinterpret_cast<const char*>(image),
                                            reinterpret_cast<char*>(block.data() + kTextureHeader), rawSize,
                                            static_cast<int>(block.size() - kTextureHeader));
    if (compressed > 0 && compressed < rawSize)
    {
        WriteHeaderInt(block.data(), compressed);
        block.resize(kTextureHeader + static_cast<size_t>(compressed));
    }
    else
    {
        WriteHeaderInt(block.data(), -1);
        block.resize(kTextureHeader + size);
        if (size)
            std::memcpy(block.data() + kTextureHeader, image, size);
    }
    WriteHeaderInt(block.data() + 4, rawSize);
    return block;
}

bool Decode(const std::vector<uint8_t>& block, std::vector<uint8_t>& out)
{
    if (block.size() < kTextureHeader)
        return false;
    const int32_t storedSize = ReadHeaderInt(block.data());
    const int32_t rawSize = ReadHeaderInt(block.data() + 4);
    const size_t available = block.size() - kTextureHeader;
    if (rawSize < 0)
        return false;
    const uint8_t* stored = block.data() + kTextureHeader;
    if (storedSize == -1)
    {
        if (available != static_cast<size_t>(rawSize))
            return false;
        out.assign(stored, stored + rawSize);
        return true;
    }
    // LZ4 expands at most 255-fold: a larger stated size is damage, not data.
    if (storedSize <= 0 || static_cast<size_t>(storedSize) != available ||
        static_cast<uint64_t>(rawSize) > static_cast<uint64_t>(storedSize) * 255u + 16u)
        return false;
    std::vector<uint8_t> image(static_cast<size_t>(rawSize));
    const int decoded = LZ4_decompress_safe(reinterpret_cast<const char*>(stored),
                                            reinterpret_cast<char*>(image.data()), storedSize, rawSize);
    if (decoded != rawSize)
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
