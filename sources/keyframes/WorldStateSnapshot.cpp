#include "keyframes/WorldStateSnapshot.h"

namespace KeyFrames
{
StateSync::WorldState SnapshotWorldState(const StateSync::WorldState& source)
{
    StateSync::WorldState copy;
    std::memcpy(copy.GetGlobalBytes(), source.GetGlobalBytes(), sizeof(StateSync::GlobalState));
    // The copy constructor gives the block a buffer of its own.
    copy.m_dynamicState = StateSync::DynamicStateBlock(source.m_dynamicState);
    return copy;
}
} // namespace KeyFrames

namespace KeyFrames
{
void CopyWorldStateInto(StateSync::WorldState& target, const StateSync::WorldState& source)
{
    std::memcpy(target.GetGlobalBytes(), source.GetGlobalBytes(), sizeof(StateSync::GlobalState));
    target.m_dynamicState = StateSync::DynamicStateBlock(source.m_dynamicState);
}
} // namespace KeyFrames
