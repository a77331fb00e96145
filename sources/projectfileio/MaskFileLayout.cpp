#include "projectfileio/MaskFileLayout.h"

#include "tqframework/tqfilesystem/FileHandle.h"

namespace ProjectIO
{
bool MaskFileLayout::ReadHeaders(const TQ::FileHandle& file, glm::ivec3 maskBlockSize, FirstHeader& first,
                                 MainHeader& main)
{
    if (file.GetSize() < kFirstRecordOffset)
        return false;
    FirstHeader readFirst;
    MainHeader readMain;
    file.Seek(0);
    readFirst.Read(file);
    readMain.Read(file);
    if (readFirst.magicInt != IO_MAGIC_INT_MASK || readFirst.version != IO_VERSION ||
        readMain.blockSize != maskBlockSize)
        return false;
    first = readFirst;
    main = readMain;
    return true;
}

bool MaskFileLayout::ReadIndex(const TQ::FileHandle& file, Index& index)
{
    const uint64_t length = file.GetSize();
    if (length < kFirstRecordOffset + Index::EncodedLength(0))
        return false;
    int32_t tag = 0;
    uint64_t indexOffset = 0;
    file.Seek(length - 4);
    if (!file.ReadInt(tag) || tag != IO_INDEX_TABLE_DONE)
        return false;
    file.Seek(length - Index::kTailLength);
    if (!file.ReadUInt64(indexOffset) || indexOffset < kFirstRecordOffset ||
        indexOffset > length - Index::EncodedLength(0))
        return false;
    file.Seek(indexOffset);
    Index read;
    if (!read.Read(file) || read.capacity != read.offsets.size() || read.indexOffset != indexOffset ||
        indexOffset + Index::EncodedLength(read.offsets.size()) != length)
        return false;
    index = std::move(read);
    return true;
}
} // namespace ProjectIO
