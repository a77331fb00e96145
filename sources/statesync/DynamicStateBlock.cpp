#include "statesync/DynamicStateBlock.h"

#include "foundation/voxels/raster/RasterSerialisation.h"
#include "statesync/StateRecords.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <cstring>
#include <memory>
#include <vector>

namespace StateSync
{
namespace
{
enum class SlotDefault
{
    String,
    UserStrings,
    List,
    Raster,
    DrawingNodes,
};

// What each slot holds when nothing has been set.
constexpr SlotDefault kDefaults[DynamicStateBlock::kSlotCount] = {
    SlotDefault::String,       SlotDefault::String,      SlotDefault::String,      SlotDefault::String,
    SlotDefault::UserStrings,  SlotDefault::UserStrings, SlotDefault::UserStrings, SlotDefault::List,
    SlotDefault::List,         SlotDefault::List,        SlotDefault::List,        SlotDefault::UserStrings,
    SlotDefault::UserStrings,  SlotDefault::List,        SlotDefault::List,        SlotDefault::List,
    SlotDefault::List,         SlotDefault::List,        SlotDefault::List,        SlotDefault::List,
    SlotDefault::List,         SlotDefault::String,      SlotDefault::Raster,      SlotDefault::Raster,
    SlotDefault::String,       SlotDefault::List,        SlotDefault::UserStrings, SlotDefault::DrawingNodes,
    SlotDefault::List,         SlotDefault::String,
};
} // namespace

TQ::FileHandle DynamicStateBlock::NewBuffer()
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), {});
}

DynamicStateBlock::DynamicStateBlock() : m_buffer(NewBuffer())
{
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        switch (kDefaults[slot])
        {
        case SlotDefault::String:
            SetEntry(slot, std::string());
            break;
        case SlotDefault::UserStrings:
            SetEntry(slot, std::vector<std::string>(32));
            break;
        case SlotDefault::List:
            // Every empty list and map has the same form: a zero count.
            SetEntry(slot, std::vector<int32_t>());
            break;
        case SlotDefault::Raster:
            SetEntry(slot, Raster());
            break;
        case SlotDefault::DrawingNodes:
            SetEntry(slot, std::vector<DrawingNodeRecord>(32));
            break;
        }
    }
}

DynamicStateBlock::DynamicStateBlock(const DynamicStateBlock& other) : m_offsets(other.m_offsets), m_buffer(NewBuffer())
{
    const size_t size = other.m_buffer.GetSize();
    if (size != 0)
    {
        m_buffer.Seek(0);
        m_buffer.Write(other.m_buffer.GetPointerConst(), size);
    }
}

DynamicStateBlock& DynamicStateBlock::operator=(const DynamicStateBlock& other)
{
    m_offsets = other.m_offsets;
    m_buffer = other.m_buffer;
    return *this;
}

bool DynamicStateBlock::IsValidSlot(int slot)
{
    return slot >= 0 && slot < kSlotCount;
}

size_t DynamicStateBlock::GetSlotLength(int slot) const
{
    if (!IsValidSlot(slot))
        return 0;
    const uint64_t start = m_offsets[static_cast<size_t>(slot)];
    const uint64_t end = slot + 1 < kSlotCount ? m_offsets[static_cast<size_t>(slot) + 1] : m_buffer.GetSize();
    return end > start ? static_cast<size_t>(end - start) : 0;
}

std::string DynamicStateBlock::GetSlotBytes(int slot) const
{
    const size_t size = GetSlotLength(slot);
    if (size == 0)
        return {};
    return std::string(m_buffer.GetPointerConst() + m_offsets[static_cast<size_t>(slot)], size);
}

void DynamicStateBlock::SetEntryBytes(int slot, const char* bytes, size_t n)
{
    ZVASSERT(IsValidSlot(slot), "Dynamic state slot %d does not exist", slot);
    if (!IsValidSlot(slot))
        return;

    const size_t index = static_cast<size_t>(slot);
    const size_t start = static_cast<size_t>(m_offsets[index]);
    if (slot + 1 < kSlotCount)
    {
        const size_t oldLength = GetSlotLength(slot);
        if (n != oldLength)
        {
            const size_t tailStart = static_cast<size_t>(m_offsets[index + 1]);
            const size_t size = m_buffer.GetSize();
            const size_t tailLength = size - tailStart;
            const size_t newTailStart = start + n;
            if (newTailStart + tailLength > size)
            {
                // Grow first; the new bytes are overwritten by the move below.
                const std::vector<char> zeros(newTailStart + tailLength - size, 0);
                m_buffer.Seek(size);
                m_buffer.Write(zeros.data(), zeros.size());
            }
            char* data = m_buffer.GetPointer();
            std::memmove(data + newTailStart, data + tailStart, tailLength);
            for (size_t k = index + 1; k < static_cast<size_t>(kSlotCount); ++k)
                m_offsets[k] = m_offsets[k] + n - oldLength;
        }
    }
    m_buffer.Seek(start);
    if (n != 0)
        m_buffer.Write(bytes, n);
}
} // namespace StateSync
