#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <array>
#include <cstdint>
#include <string>

namespace StateSync
{
// The variable-size part of the shared state: thirty slots packed one after the
// other into one growable buffer, each holding the serialised form of one value.
// Slot k spans from its offset to the next slot's offset (the last one to the end
// of the buffer); an empty span reads as no value.
class DynamicStateBlock
{
public:
    static constexpr int kSlotCount = 30;

    // Every slot holding its default value.
    DynamicStateBlock();
    // Copies the offsets and the bytes into a new buffer.
    DynamicStateBlock(const DynamicStateBlock& other);
    // Copies the offsets and shares the other block's buffer.
    DynamicStateBlock& operator=(const DynamicStateBlock& other);

    // Replaces the value of one slot, moving the slots behind it when its length changes.
    template <typename T>
    void SetEntry(int slot, const T& value)
    {
        TQ::FileHandle scratch = NewBuffer();
        TQSerialisation::Serialise(scratch, value);
        SetEntryBytes(slot, scratch.GetPointerConst(), scratch.GetSize());
    }

    // Reads one slot's value into value; an empty slot leaves it untouched. Throws
    // std::runtime_error when the stored bytes end inside the value.
    template <typename T>
    void GetEntry(int slot, T& value) const
    {
        if (!IsValidSlot(slot) || GetSlotLength(slot) == 0)
            return;
        m_buffer.Seek(static_cast<size_t>(m_offsets[static_cast<size_t>(slot)]));
        TQSerialisation::Deserialise(m_buffer, value);
    }

    size_t GetSlotLength(int slot) const;
    // One slot's serialised bytes; empty for an empty or unknown slot.
    std::string GetSlotBytes(int slot) const;
    // Replaces one slot's bytes with n bytes already in serialised form.
    void SetEntryBytes(int slot, const char* bytes, size_t n);

    static TQ::FileHandle NewBuffer();

    std::array<uint64_t, kSlotCount> m_offsets{};
    TQ::FileHandle m_buffer;

private:
    static bool IsValidSlot(int slot);
};
} // namespace StateSync
