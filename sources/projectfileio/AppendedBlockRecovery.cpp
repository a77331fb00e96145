#include "projectfileio/AppendedBlockRecovery.h"

#include "projectfileio/BlockTree.h"
#include "projectfileio/FileHeaders.h"
#include "projectfileio/Record.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <stdexcept>
#include <vector>

namespace ProjectIO
{
namespace
{
struct WalkedRecord
{
    int32_t timepoint;
    int32_t path;
    uint64_t offset;
};

bool ReadU32At(const TQ::FileHandle& file, uint64_t position, uint32_t& value)
{
    file.Seek(position);
    return file.ReadUInt(value);
}

// A complete index table at position whose tail points back at it, or nothing.
bool ReadTableAt(const TQ::FileHandle& file, uint64_t position, uint64_t size, int32_t blocksPerFrame, Index& table,
                 uint64_t& length)
{
    file.Seek(position);
    int32_t capacity = 0;
    int32_t perFrame = 0;
    int32_t count = 0;
    if (!file.ReadInt(capacity) || !file.ReadInt(perFrame) || !file.ReadInt(count))
        return false;
    if (perFrame != blocksPerFrame || count <= 0 || static_cast<uint64_t>(count) >= Index::kMaxCapacity)
        return false;
    length = Index::EncodedLength(static_cast<uint64_t>(count));
    if (position + length > size)
        return false;
    uint64_t tailOffset = 0;
    int32_t magic = 0;
    file.Seek(position + length - Index::kTailLength);
    if (!file.ReadUInt64(tailOffset) || !file.ReadInt(magic) || tailOffset != position || magic != IO_INDEX_TABLE_DONE)
        return false;
    try
    {
        file.Seek(position);
        Index parsed;
        if (!parsed.Read(file))
            return false;
        table = std::move(parsed);
        table.capacity = table.offsets.size();
        return true;
    }
    catch (const std::runtime_error&)
    {
        return false;
    }
}
} // namespace

AppendedBlockRecovery RecoverAppendedBlocks(const TQ::FileHandle& file, int treeK, int pyramidHeight)
{
    AppendedBlockRecovery result;
    const uint64_t perFrame = BlockTree::NodesUpToLevel(treeK, pyramidHeight);
    if (perFrame == 0 || perFrame >= Index::kMaxCapacity)
        return result;
    const int32_t blocksPerFrame = static_cast<int32_t>(perFrame);
    const uint64_t size = file.GetSize();
    std::vector<WalkedRecord> afterTable;
    uint64_t position = kFirstRecordOffset;
    while (position + sizeof(uint32_t) <= size)
    {
        uint32_t marker = 0;
        if (!ReadU32At(file, position, marker))
            break;
        if (marker == Record::BlockStart)
        {
            int32_t dataSize = 0;
            int32_t timepoint = 0;
            int32_t path = 0;
            file.Seek(position + sizeof(uint32_t));
            if (!file.ReadInt(dataSize) || !file.ReadInt(timepoint) || !file.ReadInt(path) ||
                !Record::IsValidDataSize(dataSize))
                break;
            const uint64_t end = position + Record::kFramingLength + static_cast<uint64_t>(dataSize);
            uint32_t endMarker = 0;
            if (end > size || !ReadU32At(file, end - sizeof(uint32_t), endMarker) || endMarker != Record::BlockEnd)
                break;
            afterTable.push_back({timepoint, path, position});
            position = end;
            continue;
        }
        Index table;
        uint64_t length = 0;
        if (!ReadTableAt(file, position, size, blocksPerFrame, table, length))
            break;
        result.found = true;
        result.index = std::move(table);
        afterTable.clear();
        position += length;
    }
    if (!result.found)
        return result;

    // Only records up to the last root complete their time point.
    size_t kept = 0;
    for (size_t i = 0; i < afterTable.size(); ++i)
        if (afterTable[i].path == 0)
            kept = i + 1;
    Index& index = result.index;
    for (size_t i = 0; i < kept; ++i)
    {
        const WalkedRecord& record = afterTable[i];
        if (record.timepoint < 0 || record.path < 0 || record.path >= blocksPerFrame ||
            (static_cast<uint64_t>(record.timepoint) + 1) * perFrame >= Index::kMaxCapacity)
            continue;
        index.Reserve(treeK, record.timepoint + 1, pyramidHeight);
        index.offsets[index.Position(record.timepoint, record.path)] = record.offset;
        ++result.keptRecords;
    }
    result.rolledBackRecords = static_cast<int>(afterTable.size() - kept);
    while (static_cast<uint64_t>(result.frames + 1) * perFrame <= index.offsets.size() &&
           index.offsets[index.Position(result.frames, 0)] != 0)
        ++result.frames;
    return result;
}
} // namespace ProjectIO
