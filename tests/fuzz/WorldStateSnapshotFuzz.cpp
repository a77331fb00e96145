// libFuzzer entry point for world-state snapshots, which arrive from peers and
// from key frames stored in projects: the versioned fixed record, then the dynamic
// block. Any input must be read or refused without reading out of bounds or
// allocating beyond its own bytes, and a snapshot that was read must write back
// into a form that reads to the same state.
#include "FuzzSupport.h"

#include "statesync/GlobalState.h"
#include "statesync/StateRecords.h"
#include "statesync/WorldState.h"
#include "statesync/WorldStateSerialisation.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
std::string Snapshot(const StateSync::WorldState& state)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::WriteWorldStateRecord(file, state.GetGlobalBytes());
    TQSerialisation::WriteWorldState(file, state.m_dynamicState);
    return std::string(file.GetPointerConst(), file.GetSize());
}

bool Read(const std::string& bytes, StateSync::WorldState& state)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFile>(bytes.data(), bytes.size()), {});
    try
    {
        TQSerialisation::ReadWorldStateRecord(file, state.GetGlobalBytes());
        TQSerialisation::ReadWorldState(file, state.m_dynamicState);
        return true;
    }
    catch (const std::runtime_error&)
    {
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StateSync::WorldState state;
    if (!Read(std::string(reinterpret_cast<const char*>(data), size), state))
        return 0;

    // The arrow list of a snapshot is read the way the key-frame blending reads it.
    constexpr int kArrowSlot = 9;
    if (state.m_dynamicState.GetSlotLength(kArrowSlot) != 0)
    {
        state.m_dynamicState.m_buffer.Seek(state.m_dynamicState.m_offsets[kArrowSlot]);
        std::vector<StateSync::ArrowRecord> arrows;
        try
        {
            TQSerialisation::ReadArrowDecorations(state.m_dynamicState.m_buffer, arrows);
        }
        catch (const std::runtime_error&)
        {
        }
    }

    const std::string written = Snapshot(state);
    StateSync::WorldState again;
    if (!Read(written, again) || Snapshot(again) != written ||
        std::memcmp(again.GetGlobalBytes(), state.GetGlobalBytes(), sizeof(StateSync::GlobalState)) != 0)
        __builtin_trap();
    return 0;
}
