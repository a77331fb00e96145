#include "projectfileio/Index.h"

#include "projectfileio/BlockTree.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/ByteReader.h"
#include "tqframework/tqfilesystem/ByteWriter.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <array>

namespace ProjectIO
{
uint64_t Index::NextPowerOfTwo(uint64_t v)
{
    if (v == 0)
        return 0;
    v--;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    v |= v >> 32;
    return v + 1;
}

void Index::Reserve(int treeK, int frames, int pyramidHeight)
{
    const uint64_t perFrame = BlockTree::NodesUpToLevel(treeK, pyramidHeight);
    const uint64_t frameCount = frames > 0 ? static_cast<uint64_t>(frames) : 0;
    uint64_t v = perFrame;
    if (perFrame < kMaxCapacity)
    {
        blocksPerFrame = static_cast<int32_t>(perFrame);
        // perFrame < 2^30 and frames < 2^31, so the product cannot wrap.
        v = NextPowerOfTwo(frameCount * perFrame);
        if (capacity >= v)
            return;
    }
    if (v >= kMaxCapacity)
    {
        // Nothing is allocated for a table that large; the index keeps its size.
        ZVASSERT(v < (1 << 30), "Something went wrong, index is too big.");
        return;
    }
    LogMessage(LogInfo, "Creating index table sized for %llu blocks.", static_cast<unsigned long long>(v));
    offsets.resize(v, 0);
    capacity = v;
}

void Index::Write(const TQ::FileHandle& file) const
{
    using TQSerialisation::Primitive;
    std::array<uint8_t, kHeaderLength> header;
    TQ::ByteWriter head(header);
    head.I32(static_cast<int32_t>(capacity));
    head.I32(blocksPerFrame);
    head.I32(static_cast<int32_t>(offsets.size()));
    TQSerialisation::WriteEncoded(file, header, Primitive::Int);

    TQSerialisation::WriteUInt64s(file, offsets);

    std::array<uint8_t, kTailLength> tail;
    TQ::ByteWriter end(tail);
    end.U64(indexOffset);
    end.I32(index_magicword);
    TQSerialisation::WriteEncoded(file, tail, Primitive::UInt64);
}

bool Index::Read(const TQ::FileHandle& file)
{
    using TQSerialisation::Primitive;
    std::array<uint8_t, kHeaderLength> header;
    TQSerialisation::ReadEncoded(file, header, Primitive::Int);
    TQ::ByteReader head(header);
    const int32_t storedCapacity = head.I32();
    const int32_t perFrame = head.I32();
    const int32_t count = head.I32();
    // The offsets and the tail must fit in what is left; a corrupt count must not
    // size the table.
    if (count < 0 || storedCapacity < 0 ||
        static_cast<uint64_t>(count) * 8 + kTailLength > static_cast<uint64_t>(file.GetRemaining()))
        return false;

    std::vector<uint64_t> readOffsets(static_cast<size_t>(count));
    TQSerialisation::ReadUInt64s(file, readOffsets);

    std::array<uint8_t, kTailLength> tail;
    TQSerialisation::ReadEncoded(file, tail, Primitive::UInt64);
    TQ::ByteReader end(tail);
    const uint64_t readIndexOffset = end.U64();
    const int32_t magic = end.I32();

    offsets = std::move(readOffsets);
    capacity = static_cast<uint64_t>(storedCapacity);
    blocksPerFrame = perFrame;
    indexOffset = readIndexOffset;
    index_magicword = magic;
    return true;
}

bool Index::InRange(uint64_t i, size_t size)
{
    ZVASSERT(i < size, "Out of index.");
    return i < size;
}

uint64_t Index::Position(int timepoint, int path) const
{
    return static_cast<uint64_t>(static_cast<int64_t>(timepoint) * blocksPerFrame + path);
}

uint64_t Index::GetOffset(int timepoint, int path) const
{
    const uint64_t id = Position(timepoint, path);
    if (!InRange(id, offsets.size()))
        return 0;
    const uint64_t offset = offsets[id];
    if (offset == 0)
    {
        LogMessage(LogError, "Out of order block processing: tried to get offset of block at path %d, but it was zero.",
                   path);
        ZVLOG_LOCATION();
    }
    return offset;
}

void Index::SetOffset(int timepoint, int path, uint64_t offset)
{
    const uint64_t id = Position(timepoint, path);
    if (!InRange(id, offsets.size()))
        return;
    LogMessage(LogInfo, "Offset for block %llu set to %llu.", static_cast<unsigned long long>(id),
               static_cast<unsigned long long>(offset));
    offsets[id] = offset;
}
} // namespace ProjectIO
