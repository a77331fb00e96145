#include "projectfileio/BlockFileTrailers.h"

#include "projectfileio/BlockFileConstants.h"
#include "projectfileio/BlockScrambler.h"
#include "projectfileio/FileHeaders.h"
#include "projectfileio/Index.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <stdexcept>

namespace ProjectIO
{
namespace
{
template <size_t N>
void ReadBytes(const TQ::FileHandle& file, std::array<uint8_t, N>& bytes)
{
    for (uint8_t& byte : bytes)
        TQSerialisation::ReadByte(file, byte);
}

template <size_t N>
void WriteBytes(const TQ::FileHandle& file, const std::array<uint8_t, N>& bytes)
{
    for (const uint8_t& byte : bytes)
        TQSerialisation::WriteByte(file, byte);
}
} // namespace

void SignatureBlock::Read(const TQ::FileHandle& file)
{
    ReadBytes(file, message);
    ReadBytes(file, privateKey);
    ReadBytes(file, signature);
}

void SignatureBlock::Write(const TQ::FileHandle& file) const
{
    WriteBytes(file, message);
    WriteBytes(file, privateKey);
    WriteBytes(file, signature);
}

bool BlockFileTrailers::Locate(const TQ::FileHandle& file, int32_t version)
{
    *this = BlockFileTrailers();
    uint64_t end = file.GetSize();
    if (version & HAS_FULL_HASH)
    {
        if (end < kFirstRecordOffset + kFullHashLength)
            return false;
        end -= kFullHashLength;
        hashText.resize(kFullHashLength);
        file.Seek(end);
        if (!file.Read(hashText.data(), hashText.size()))
            return false;
    }
    if (version & HAS_EMBEDDED_ZVM)
    {
        uint64_t length = 0;
        if (end < kFirstRecordOffset + sizeof(length))
            return false;
        file.Seek(end - sizeof(length));
        if (!file.ReadUInt64(length) || length > end - kFirstRecordOffset - sizeof(length))
            return false;
        end -= length + sizeof(length);
        hasEmbeddedArchive = true;
        archiveOffset = end;
        archiveLength = length;
    }
    if (IsScrambled(version) && HasSignatureBlock(version))
    {
        if (end < kFirstRecordOffset + SignatureBlock::kEncodedLength)
            return false;
        end -= SignatureBlock::kEncodedLength;
        hasSignatureBlock = true;
        signatureOffset = end;
    }
    indexEnd = end;
    return true;
}

bool WriteEmbeddedArchive(TQ::FileHandle& file, const std::string& archive)
{
    return file.Write(archive.data(), archive.size()) && file.WriteUInt64(archive.size());
}

bool WriteFullHashBlock(TQ::FileHandle& file, const std::string& hexText)
{
    std::string block = hexText.substr(0, BlockFileTrailers::kFullHashTextLength);
    block.resize(BlockFileTrailers::kFullHashLength, '\0');
    return file.Write(block.data(), block.size());
}

bool ReadIndexRegion(const TQ::FileHandle& file, uint64_t indexEnd, uint64_t& indexOffset, std::string& region)
{
    if (indexEnd < kFirstRecordOffset + Index::EncodedLength(0) || indexEnd > file.GetSize())
        return false;
    int32_t magic = 0;
    uint64_t offset = 0;
    file.Seek(indexEnd - sizeof(magic));
    if (!file.ReadInt(magic) || magic != IO_INDEX_TABLE_DONE)
        return false;
    file.Seek(indexEnd - Index::kTailLength);
    if (!file.ReadUInt64(offset))
        return false;
    // The table lies after the headers, ends at indexEnd and is never larger than
    // the largest index.
    if (offset < kFirstRecordOffset || offset > indexEnd - Index::EncodedLength(0) ||
        indexEnd - offset > Index::EncodedLength(Index::kMaxCapacity))
        return false;
    std::string bytes(indexEnd - offset, '\0');
    file.Seek(offset);
    if (!file.Read(bytes.data(), bytes.size()))
        return false;
    indexOffset = offset;
    region = std::move(bytes);
    return true;
}

bool ParseIndexRegion(std::string& region, uint64_t indexOffset, const FileKey* scrambleKey, Index& index)
{
    if (region.size() < Index::EncodedLength(0))
        return false;
    if (scrambleKey)
        BlockScrambler::Scramble(region.data(), region.size() - Index::kTailLength, *scrambleKey, 0);

    Index parsed;
    try
    {
        auto view = std::make_shared<TQ::MemoryFileNoCopy>(region.data(), region.size());
        if (!parsed.Read(TQ::FileHandle(view, {})))
            return false;
    }
    catch (const std::runtime_error&)
    {
        return false;
    }
    if (parsed.index_magicword != IO_INDEX_TABLE_DONE || parsed.indexOffset != indexOffset)
        return false;
    index = std::move(parsed);
    return true;
}
} // namespace ProjectIO
