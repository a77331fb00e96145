#include "foundation/voxels/raster/Raster.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <boost/filesystem/operations.hpp>

#include <new>

// The raster file: data type, x, y, z and the low 32 bits of the byte size as
// 32-bit integers, then the bytes (padding included) as one compressed block of
// the file handle. No magic number, no version.

namespace
{
// LZ4 expands a block by at most 255 times (plus a few bytes of framing), which
// bounds the bytes that a block of n bytes may claim to hold.
constexpr uint64_t kMaxExpansion = 256;
constexpr uint64_t kBlockSlack = 256;

bool WriteRaster(TQ::FileHandle& file, const Raster& raster)
{
    const glm::ivec3 size = raster.GetSize();
    const bool header = file.WriteInt(raster.GetDataType()) && file.WriteInt(size.x) && file.WriteInt(size.y) &&
                        file.WriteInt(size.z) && file.WriteInt(static_cast<int32_t>(raster.GetDataSize()));
    // An empty raster has no buffer; its block is still written, with no bytes.
    static const char s_noBytes = 0;
    const char* bytes = raster.GetData() ? reinterpret_cast<const char*>(raster.GetData()) : &s_noBytes;
    return header && file.WriteCompressed(bytes, raster.GetDataSize());
}
} // namespace

void Raster::Export(std::string path) const
{
    const std::string temporary = path + ".tmp";
    bool written = false;
    {
        TQ::FileHandle file(std::make_shared<TQ::DiskFile>(temporary, TQ::IFile::FILE_WRITE), temporary);
        if (!file.Valid())
        {
            LogMessage(LogError, "Could not create raster file %s", temporary.c_str());
            ZVLOG_LOCATION();
            return;
        }
        written = WriteRaster(file, *this);
        file.Flush();
    }

    boost::system::error_code error;
    if (!written)
    {
        // A half-written file would read back as a different raster.
        LogMessage(LogError, "Could not write raster file %s", temporary.c_str());
        ZVLOG_LOCATION();
        boost::filesystem::remove(temporary, error);
        return;
    }
    boost::filesystem::rename(temporary, path, error);
}

void Raster::Import(std::string path)
{
    TQ::FileHandle file(std::make_shared<TQ::DiskFile>(path, TQ::IFile::FILE_READ), path);
    if (!file.Valid())
        return;

    int32_t type = 0;
    glm::ivec3 size(0);
    uint32_t dataSize = 0;
    int32_t blockLength = 0;
    const bool header = file.ReadInt(type) && file.ReadInt(size.x) && file.ReadInt(size.y) && file.ReadInt(size.z) &&
                        file.ReadUInt(dataSize) && file.ReadInt(blockLength);

    // The byte size comes from the file: it must fit the block that follows before
    // anything is allocated for it.
    bool bounded = header && size.x >= 0 && size.y >= 0 && size.z >= 0;
    if (bounded)
    {
        const uint64_t remaining = file.GetRemaining();
        bounded = blockLength <= 0 ? dataSize <= remaining
                                   : static_cast<uint64_t>(blockLength) <= remaining &&
                                         dataSize <= static_cast<uint64_t>(blockLength) * kMaxExpansion + kBlockSlack;
    }
    const auto refuse = [&path]
    {
        LogMessage(LogError, "Not a raster file, or a damaged one: %s", path.c_str());
        ZVLOG_LOCATION();
    };
    if (!bounded)
        return refuse();
    file.Seek(file.Tell() - sizeof(int32_t));

    // The bytes are read into a buffer of their own: a block that does not decode
    // (or ends early) leaves this raster as it was instead of half replaced.
    std::shared_ptr<uint8_t> data;
    if (dataSize != 0)
        data = std::shared_ptr<uint8_t>(new uint8_t[dataSize](), std::default_delete<uint8_t[]>());
    char noBytes = 0;
    if (!file.ReadCompressed(data ? reinterpret_cast<char*>(data.get()) : &noBytes, dataSize))
        return refuse();
    m_dataType = static_cast<DataType>(type);
    m_size = size;
    m_dataSize = dataSize;
    m_data = data;
}
