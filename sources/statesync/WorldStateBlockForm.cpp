#include "statesync/DynamicStateBlock.h"
#include "statesync/StateRecords.h"
#include "statesync/WorldStateSerialisation.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace TQSerialisation
{
namespace
{
using StateSync::DynamicStateBlock;

// The location that the refusal of a newer block has always named in the log.
constexpr const char* kNewerBlockFile = "statesync/worldstate";
constexpr int kNewerBlockLine = 667;

// The stored size of one arrow: two vec4, two floats, two ivec4, three floats, an id.
constexpr size_t kStoredArrowSize = 88;

// Only the bytes that the stream still holds can be taken.
uint64_t BytesLeft(const TQ::FileHandle& file)
{
    return file.GetFile() ? file.GetRemaining() : 0;
}
} // namespace

void WriteWorldState(TQ::FileHandle file, const DynamicStateBlock& block)
{
    WriteUInt64(file, DynamicStateBlock::kSlotCount);
    WriteUInt64s(file, block.m_offsets);
    const uint64_t size = block.m_buffer.GetSize();
    WriteUInt64(file, size);
    if (size == 0)
        return;
    WriteEncoded(file, {reinterpret_cast<const uint8_t*>(block.m_buffer.GetPointerConst()), size}, Primitive::Byte);
}

void ReadWorldState(TQ::FileHandle file, DynamicStateBlock& block)
{
    uint64_t slotCount = 0;
    ReadUInt64(file, slotCount);
    if (slotCount > DynamicStateBlock::kSlotCount)
    {
        LogMessage(LogError, "Cannot read this WorldState, which is from a newer version of Zovista");
        LogSourceLocation(kNewerBlockFile, kNewerBlockLine);
        return;
    }

    std::array<uint64_t, DynamicStateBlock::kSlotCount> offsets{};
    const std::span<uint64_t> stored(offsets.data(), static_cast<size_t>(slotCount));
    ReadUInt64s(file, stored);
    uint64_t size = 0;
    ReadUInt64(file, size);

    // A peer's or a file's block is checked whole before the target changes.
    if (size > BytesLeft(file))
        FailRead(Primitive::Byte);
    uint64_t previous = 0;
    for (uint64_t offset : stored)
    {
        if (offset < previous || offset > size)
            FailRead(Primitive::UInt64);
        previous = offset;
    }
    // Slots the stored block does not carry are empty, at its end.
    for (size_t slot = stored.size(); slot < offsets.size(); ++slot)
        offsets[slot] = size;

    TQ::FileHandle buffer = DynamicStateBlock::NewBuffer();
    if (size != 0)
    {
        const size_t position = file.Tell();
        if (const char* bytes = file.GetPointerConst())
        {
            buffer.Write(bytes + position, size);
            file.Seek(position + size);
        }
        else
        {
            std::string bytesRead(size, '\0');
            ReadEncoded(file, {reinterpret_cast<uint8_t*>(bytesRead.data()), bytesRead.size()}, Primitive::Byte);
            buffer.Write(bytesRead.data(), bytesRead.size());
        }
        buffer.Seek(0);
    }
    block.m_offsets = offsets;
    block.m_buffer = buffer;
}

void ReadArrowDecorations(TQ::FileHandle file, std::vector<StateSync::ArrowRecord>& arrows)
{
    int32_t count = 0;
    ReadInt(file, count);
    if (count < 0 || static_cast<uint64_t>(count) * kStoredArrowSize > BytesLeft(file))
        FailRead(Primitive::Int);

    std::vector<StateSync::ArrowRecord> read(static_cast<size_t>(count));
    Reader reader(file);
    for (StateSync::ArrowRecord& arrow : read)
        Transfer(reader, arrow);
    arrows = std::move(read);
}
} // namespace TQSerialisation
