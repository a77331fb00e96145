#include "projectfileio/BlockFileTrailers.h"

#include "projectfileio/BlockFileConstants.h"
#include "projectfileio/BlockScrambler.h"
#include "projectfileio/FileHeaders.h"
#include "projectfileio/Index.h"
#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/ByteWriter.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <algorithm>
#include <stdexcept>

namespace ProjectIO
{
void SignatureBlock::Read(const TQ::FileHandle& file)
{
    std::array<uint8_t, kEncodedLength> bytes;
    TQSerialisation::ReadEncoded(file, bytes, TQSerialisation::Primitive::Byte);
    TQ::ByteReader in(bytes);
    const auto take = [&in](auto& field) {
        const std::span<const uint8_t> stored = in.Bytes(field.size());
        std::copy(stored.begin(), stored.end(), field.begin());
    };
    take(message);
    take(privateKey);
    take(signature);
}

void SignatureBlock::Write(const TQ::FileHandle& file) const
{
    std::array<uint8_t, kEncodedLength> bytes;
    TQ::ByteWriter out(bytes);
    out.Bytes(message.data(), message.size());
    out.Bytes(privateKey.data(), privateKey.size());
    out.Bytes(signature.data(), signature.size());
    TQSerialisation::WriteEncoded(file, bytes, TQSerialisation::Primitive::Byte);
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
    // The tail: the table's offset, then "INDX".
    std::array<uint8_t, Index::kTailLength> tail;
    file.Seek(indexEnd - tail.size());
    if (!file.Read(reinterpret_cast<char*>(tail.data()), tail.size()))
        return false;
    TQ::ByteReader in(tail);
    const uint64_t offset = in.U64();
    if (in.I32() != IO_INDEX_TABLE_DONE)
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
